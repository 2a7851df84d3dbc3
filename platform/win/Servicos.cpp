#include "platform/win/Servicos.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace kel::win {

namespace {

// The file execv will run: a path as given, or the first executable match in PATH. Looked
// up before forking, since the child may only make async-signal-safe calls.
std::string programaExecutavel(const std::string& nome) {
    if (nome.find('/') != std::string::npos) return ::access(nome.c_str(), X_OK) == 0 ? nome : "";
    const char* env = std::getenv("PATH");
    const std::string caminho = env && *env ? env : "/usr/bin:/bin";
    std::size_t ini = 0;
    while (ini <= caminho.size()) {
        std::size_t fim = caminho.find(':', ini);
        if (fim == std::string::npos) fim = caminho.size();
        std::string candidato = fim > ini ? caminho.substr(ini, fim - ini) : std::string(".");
        candidato.push_back('/');
        candidato.append(nome);
        if (::access(candidato.c_str(), X_OK) == 0) return candidato;
        ini = fim + 1;
    }
    return "";
}

class ControleReal : public ControleServicos {
public:
    bool executa(const std::vector<std::string>& argv) override { return iniciaDesanexado(argv); }
};

std::shared_ptr<ControleServicos>& instalado() {
    static std::shared_ptr<ControleServicos> c = std::make_shared<ControleReal>();
    return c;
}

}  // namespace

std::vector<std::string> argumentosDoComando(const std::string& linha) {
    std::vector<std::string> r;
    std::string atual;
    bool emAspas = false, temArgumento = false;
    for (char c : linha) {
        if (c == '"') {
            emAspas = !emAspas;
            temArgumento = true;
        } else if (!emAspas && (c == ' ' || c == '\t')) {
            if (temArgumento) r.push_back(atual);
            atual.clear();
            temArgumento = false;
        } else {
            atual += c;
            temArgumento = true;
        }
    }
    if (temArgumento) r.push_back(atual);
    return r;
}

bool iniciaDesanexado(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return false;
    const std::string programa = programaExecutavel(argv[0]);
    if (programa.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t filho = ::fork();
    if (filho < 0) return false;
    if (filho == 0) {
        // The intermediate child ends at once, so the program is adopted by init and
        // reaped there: no zombie, and nothing here waits for it.
        const pid_t neto = ::fork();
        if (neto != 0) ::_exit(neto < 0 ? 1 : 0);
        ::setsid();
        sigset_t nenhum;
        sigemptyset(&nenhum);
        ::sigprocmask(SIG_SETMASK, &nenhum, nullptr);
        struct sigaction padrao {};
        padrao.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &padrao, nullptr);
        ::sigaction(SIGCHLD, &padrao, nullptr);
        const int nulo = ::open("/dev/null", O_RDWR);
        if (nulo >= 0)
            for (int fd = 0; fd < 3; ++fd) ::dup2(nulo, fd);
        ::close_range(3, ~0U, 0);
        ::execv(programa.c_str(), args.data());
        ::_exit(127);
    }
    int estado = 0;
    pid_t r;
    do {
        r = ::waitpid(filho, &estado, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return errno == ECHILD;  // children reaped by the system (SIGCHLD ignored)
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

ControleServicos& controleServicos() { return *instalado(); }

void instalaControleServicos(std::shared_ptr<ControleServicos> c) {
    instalado() = c ? std::move(c) : std::make_shared<ControleReal>();
}

Restaura trocaControleServicos(std::shared_ptr<ControleServicos> c) {
    return troca(instalado(), c ? std::move(c) : std::shared_ptr<ControleServicos>(std::make_shared<ControleReal>()));
}

void reiniciaServico(const std::string& comandoParar, const std::string& comandoIniciar) {
    for (const std::string* cmd : {&comandoParar, &comandoIniciar}) {
        const auto argv = argumentosDoComando(*cmd);
        if (!argv.empty()) controleServicos().executa(argv);
    }
}

}  // namespace kel::win
