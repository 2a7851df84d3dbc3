#include "qvcurl/qvip/QVIP.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "src/common/Instalacao.h"
#include "src/common/Relogio.h"

extern char** environ;

namespace kel {

namespace {

constexpr long kOpcaoMimePost = 10269;

std::string aparaTudo(const std::string& s) {
    const auto ini = s.find_first_not_of(" \t\r\n");
    if (ini == std::string::npos) return "";
    const auto fim = s.find_last_not_of(" \t\r\n");
    return s.substr(ini, fim - ini + 1);
}

std::string maiusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string dois(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

}  // namespace

QVIP::QVIP() {
    initErrorsMessage();
    if (!QVCURL_LIBJACARREGADA() && !QVCURL_OPENLIBRARY_OLD()) {
        nErrorCode_ = -2;
        return;
    }
    pUrl_ = CURL_EASY_INIT_OLD();
    if (pUrl_ == 0) nErrorCode_ = -1;
}

QVIP::~QVIP() { QVIP::end(); }

QVIP& QVIP::end() {
    if (pUrl_ == 0 && aLists_.empty() && pMIME_ == 0) return *this;
    for (HandleCurl l : aLists_) CURL_SLIST_FREE_ALL_OLD(l);
    aLists_.clear();
    CURL_EASY_CLEANUP_OLD(pUrl_);
    pUrl_ = 0;
    // libcurl wants the MIME tree freed after the handle that used it.
    CURL_MIME_FREE_OLD(pMIME_);
    pMIME_ = 0;
    return *this;
}

QVIP& QVIP::setOption(long opcao, const ValorCurl& valor) {
    CURL_EASY_SETOPT_OLD(pUrl_, opcao, valor);
    return *this;
}

InfoCurl QVIP::getInfo(long info) {
    InfoCurl r;
    CURL_EASY_GETINFO_OLD(pUrl_, info, r);
    return r;
}

std::string QVIP::encodeString(const std::string& texto) {
    return CURL_EASY_ESCAPE_OLD(pUrl_, texto, static_cast<long>(texto.size()));
}

std::string QVIP::decodeString(const std::string& texto) {
    return CURL_EASY_UNESCAPE_OLD(pUrl_, texto, static_cast<long>(texto.size()));
}

bool QVIP::perform() {
    std::string corpo;
    std::vector<std::string> cabecalhos;
    const long r = CURL_EASY_PERFORM_OLD(pUrl_, bDebugFunction_,
                                         [&](const std::string& c, const std::vector<std::string>& h) {
                                             corpo = c;
                                             cabecalhos = h;
                                         });
    const auto ini = corpo.find_first_not_of(" \t\r\n");
    if (ini == std::string::npos) {
        corpo.clear();
    } else {
        corpo.erase(0, ini);
        corpo.erase(corpo.find_last_not_of(' ') + 1);
    }
    cPerformData_ = std::move(corpo);
    aHeaders_ = std::move(cabecalhos);
    nErrorCode_ = r;
    return r == 0;
}

bool QVIP::performMail(const std::vector<std::string>& linhas) {
    const long r = CURL_SEND_MAIL_OLD(pUrl_, linhas, bDebugFunction_);
    // The binding released the handle.
    pUrl_ = 0;
    nErrorCode_ = r;
    return r == 0;
}

long long QVIP::getTimeStamp(const std::string& data) { return CURL_GETDATE_OLD(data); }

HandleCurl QVIP::initAttachment() {
    if (pMIME_ != 0) {
        // The handle may still point at the old tree: detach it before freeing.
        setOption(kOpcaoMimePost, nullptr);
        CURL_MIME_FREE_OLD(pMIME_);
    }
    pMIME_ = CURL_MIME_INIT_OLD(pUrl_);
    return pMIME_;
}

QVIP& QVIP::setAttachment(const std::optional<std::string>& nome, const std::optional<std::string>& dados,
                          std::optional<long long> tamanho, const std::optional<std::string>& arquivo,
                          const std::optional<std::string>& tipo, HandleCurl mime) {
    const HandleCurl parte = CURL_MIME_ADDPART_OLD(mime ? mime : pMIME_);
    if (parte == 0) return *this;
    if (dados) {
        const std::size_t n = tamanho && *tamanho >= 0 ? static_cast<std::size_t>(*tamanho) : dados->size();
        CURL_MIME_DATA_OLD(parte, *dados, n);
    }
    if (nome) CURL_MIME_NAME_OLD(parte, *nome);
    if (arquivo) CURL_MIME_FILENAME_OLD(parte, *arquivo);
    if (tipo) CURL_MIME_TYPE_OLD(parte, *tipo);
    return *this;
}

QVIP& QVIP::newList() {
    aLists_.push_back(0);
    return *this;
}

QVIP& QVIP::addList(const std::string& texto) {
    if (aLists_.empty()) aLists_.push_back(0);
    aLists_.back() = CURL_SLIST_APPEND_OLD(aLists_.back(), texto);
    return *this;
}

QVIP& QVIP::addConnectionList(long opcao) {
    const HandleCurl lista = aLists_.empty() ? 0 : aLists_.back();
    if (lista == 0) return setOption(opcao, ValorCurl{});
    return setOption(opcao, reinterpret_cast<void*>(lista));
}

std::string QVIP::getErrorMessage() const {
    auto it = hErrors_.find(nErrorCode_);
    if (it != hErrors_.end()) return it->second;
    return "Erro desconhecido (" + std::to_string(nErrorCode_) + ")";
}

void QVIP::initErrorsMessage() {
    // Code page 860 bytes (0x87 c-cedilla, 0x84 a-tilde): the wallet back-ends convert them
    // from the OEM page where they show them, the web-service logs keep them as they are.
    hErrors_ = {
        {-1, "Erro de inicializa\x87\x84o"},
        {-2, "Erro de abertura da LIB. Verifique a existencia do arquivo (" + getNomeArquivoLibCurl() + ")"},
        {QVIP_ERRO_CABECALHO, "Cabe\x87" "alho HTTP inv\xA0" "lido: CR, LF ou NUL no nome ou no valor"},
        {1, "Protocolo n\x84o suportado"},
        {2, "Falha na inicializa\x87\x84o"},
        {3, "Formato da URL desconhecido"},
        {7, "Falha na conex\x84o"},
        {9, "Acesso remoto negado"},
        {28, "Timeout atingido"},
        {48, "Op\x87\x84o desconhecida"},
    };
}

std::string QVIP::getNomeArquivoLibCurl() const { return GETCURLLINKNAME(); }

std::string GETCURLLINKNAME() { return instalacao::valor("BibliotecaCurl", "libcurl.so.4"); }

void RETORNAMESABREVIADOINGLES(std::string& mes, int numero) {
    static const char* const nomes[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov"};
    mes = numero >= 1 && numero <= 11 ? nomes[numero - 1] : "Dec";
}

long long DATETOTIMESTAMP(const Data& data, const std::optional<std::string>& hora, QVIP* transferencia) {
    std::string h;
    if (hora) {
        h = *hora;
    } else {
        const DataHora agora = relogio::agora();
        h = dois(agora.hora) + ":" + dois(agora.minuto) + ":" + dois(agora.segundo);
    }
    std::string mes;
    RETORNAMESABREVIADOINGLES(mes, data.mes);
    const std::string texto = std::to_string(data.ano) + " " + mes + " " + std::to_string(data.dia) + " " + h;
    if (transferencia) return transferencia->getTimeStamp(texto);
    QVIP local;
    return local.getTimeStamp(texto);
}

std::string EXECUTACOMANDO(const std::string& comando) {
    std::vector<std::string> palavras;
    std::istringstream in(comando);
    for (std::string p; in >> p;) palavras.push_back(p);
    if (palavras.empty()) return "";
    std::vector<char*> argv;
    for (auto& p : palavras) argv.push_back(p.data());
    argv.push_back(nullptr);

    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int erro = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    close(tubo[1]);
    std::string saida;
    if (erro == 0) {
        // Read before waiting: a child that fills the pipe would never end otherwise.
        char buf[4096];
        while (saida.size() < 15000) {
            const ssize_t n = read(tubo[0], buf, std::min(sizeof buf, 15000 - saida.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            saida.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(tubo[0]);
    if (erro == 0) {
        int estado = 0;
        while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
        }
    }
    return aparaTudo(saida);
}

std::string GETDISTRO() {
    static const std::string distro = [] {
        std::istringstream in(EXECUTACOMANDO("cat /etc/os-release"));
        for (std::string linha; std::getline(in, linha);) {
            if (linha.rfind("PRETTY_NAME", 0) != 0) continue;
            const auto igual = linha.find('=');
            std::string v = igual == std::string::npos ? "" : linha.substr(igual + 1);
            std::string semAspas;
            for (char c : v)
                if (c != '"') semAspas += c;
            std::istringstream palavras(semAspas);
            std::string primeira;
            palavras >> primeira;
            return maiusculas(primeira);
        }
        return std::string();
    }();
    return distro;
}

std::string GETARCH() {
    static const std::string arch = [] {
        std::string s;
        for (char c : EXECUTACOMANDO("uname -p"))
            if (c != '\n') s += c;
        return maiusculas(s);
    }();
    return arch;
}

}  // namespace kel
