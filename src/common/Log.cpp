#include "src/common/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "src/common/Alertas.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"

namespace kel {

namespace {

// Logs hold request and answer files with the card holder's name: not for every user.
constexpr mode_t kModoLog = 0640;
// Returned for an errno with no Windows counterpart; absent from the table on purpose.
constexpr int kCodigoSemTabela = 14;
constexpr std::size_t kLarguraDescricao = 67;

struct ErroArquivo {
    int codigo;
    const char* texto;
};

constexpr ErroArquivo kErros[] = {
        {1, "Número de função inválido"},
        {2, "Arquivo não encontrado"},
        {3, "Caminho não encontrado"},
        {4, "Muitos arquivos abertos (sem alças esquerdo)"},
        {5, "Acesso negado"},
        {6, "Identificador inválido"},
        {7, "blocos de controle Memória destruída"},
        {8, "Memória insuficiente"},
        {9, "endereço de bloco de memória inválida"},
        {10, "ambiente inválido"},
        {11, "Formato inválido"},
        {12, "código de acesso inválido"},
        {13, "dados inválidos"},
        {15, "unidade inválida foi especificada"},
        {16, "Tentativa de remover o diretório atual"},
        {17, "Não mesmo dispositivo"},
        {18, "Não há mais arquivos"},
        {19, "Tentativa de escrever em mídia protegida contra gravação"},
        {20, "unidade Desconhecido"},
        {21, "A unidade não está pronta"},
        {22, "Comando desconhecido"},
        {23, "Verificação de redundância cíclica (CRC) - parte do disquete é ruim"},
        {24, "Comprimento da estrutura pedido está ruim"},
        {25, "Procure erro"},
        {26, "tipo de mídia Desconhecido"},
        {27, "Sector não encontrado"},
        {28, "Impressora sem papel"},
        {29, "Falha na  gravação"},
        {30, "Erro ao ler o arquivo"},
        {31, "Falha geral"},
        {32, "Violação de compartilhamento"},
        {33, "Bloqueio de violação"},
        {34, "mudança de disco inválido"},
        {35, "FCB indisponível"},
        {36, "Compartilhamento de estouro de buffer"},
        {38, "Não é possível concluir a operação"},
        {50, "pedido de rede não é suportada"},
        {51, "computador remoto não respondendo"},
        {52, "Nome duplicado na rede"},
        {53, "caminho de rede não encontrado"},
        {54, "Rede ocupada"},
        {55, "Dispositivo de rede não existe mais"},
        {56, "NETBIOS comando limite excedido"},
        {57, "erro de sistema, erro NETBIOS"},
        {58, "resposta incorrecta a partir da rede"},
        {59, "erro de rede inesperado"},
        {60, "adaptador remoto incompatível"},
        {61, "fila de impressão completo"},
        {62, "Não há espaço suficiente para o arquivo de impressão"},
        {63, "arquivo de impressão foi cancelado"},
        {64, "O nome da rede foi negado"},
        {65, "Acesso negado"},
        {66, "Tipo de rede dispositivo incorreto"},
        {67, "O nome da rede não encontrado"},
        {68, "Rede nome limite excedido"},
        {69, "NETBIOS limite de sessão excedido"},
        {70, "Partilha pausada temporariamente"},
        {71, "pedido de rede não aceito"},
        {72, "Imprimir ou redirecionamento de disco está em pausa"},
        {80, "Existe Arquivo"},
        {82, "Não pode fazer entrada de diretório"},
        {83, "Falha no INT 24"},
        {84, "Demasiados redirecionamentos"},
        {85, "redirecionamento duplicado"},
        {86, "Senha inválida"},
        {87, "Parâmetro inválido"},
        {88, "falhas de dados de rede"},
        {89, "Função não suportada pela rede"},
        {90, "componente do sistema exigida não foi instalada"},
};

std::string dataBarras(const Data& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.dia, d.mes, d.ano);
    return buf;
}

std::string dataHoraLog(const DataHora& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hora, t.minuto, t.segundo);
    return dataBarras(t.data) + " " + buf;
}

std::string nomeDoDia(const std::string& prefixo, const Data& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.dia, d.mes, d.ano);
    return paths::junta(paths::programa(), prefixo + buf + ".log");
}

bool escreveTudo(int fd, const std::string& s) {
    std::size_t feito = 0;
    while (feito < s.size()) {
        ssize_t n = ::write(fd, s.data() + feito, s.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        feito += static_cast<std::size_t>(n);
    }
    return true;
}

int abreAnexando(const std::string& arquivo) {
    int fd;
    do {
        fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kModoLog);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void linhaKit(const std::string& arquivo, const std::string& texto, const DataHora& t) {
    int fd = abreAnexando(arquivo);
    if (fd < 0) return;
    escreveTudo(fd, dataHoraLog(t) + ": " + texto + "\t\r\n");
    ::close(fd);
}

bool pastaExiste(const std::string& caminho) {
    auto barra = caminho.rfind('/');
    std::string pasta = barra == std::string::npos ? "." : (barra == 0 ? "/" : caminho.substr(0, barra));
    struct stat st {};
    return ::stat(pasta.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string NOMEARQUIVOLOG(const std::string& prefixo) { return nomeDoDia(prefixo, relogio::agora().data); }

void GRAVALOG(const std::string& titulo, const std::string& corpo) {
    const DataHora t = relogio::agora();  // one reading: the file's day and the record agree
    const std::string arquivo = nomeDoDia("Kelvoran", t.data);
    if (!GERARLOG()) return;
    int fd = abreAnexando(arquivo);
    if (fd < 0) return;
    const std::string fim = "\r\n";
    // A failed write loses the record; the operation that logged goes on.
    const std::string linhas[] = {dataHoraLog(t), titulo, corpo, std::string(64, '=')};
    for (const auto& l : linhas)
        if (!escreveTudo(fd, l + fim)) break;
    ::close(fd);
}

int HANDLEARQUIVOLOG(const std::string& prefixo) {
    const std::string arquivo = NOMEARQUIVOLOG(prefixo);
    int fd;
    do {
        fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kModoLog);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int codigo = codigoErroArquivo(errno, arquivo);
        MSGALERT(mensagemFalhaArquivoLog(codigo), arquivo);
        return -1;
    }
    // The HTTP client traces only into a handle above 0; with a standard stream closed the
    // kernel could hand out 0, so move the file above the standard streams.
    if (fd < 3) {
        int alto = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        if (alto < 0) {
            MSGALERT(mensagemFalhaArquivoLog(codigoErroArquivo(errno)), arquivo);
            return -1;
        }
        fd = alto;
    }
    return fd;
}

std::vector<std::pair<int, std::string>> RETORNAARRAYDEERROS() {
    std::vector<std::pair<int, std::string>> r;
    r.reserve(std::size(kErros));
    for (const auto& e : kErros) r.emplace_back(e.codigo, PadR(e.texto, kLarguraDescricao));
    return r;
}

void GRAVALINHALOG(const std::string& arquivo, const std::string& texto) { linhaKit(arquivo, texto, relogio::agora()); }

void LOGCONFIGURACAO(const std::string& texto) {
    const DataHora t = relogio::agora();
    linhaKit(nomeDoDia("tef_conf", t.data), texto, t);
}

int codigoErroArquivo(int errnoValor) {
    switch (errnoValor) {
        case EACCES:
        case EPERM: return 5;
        case ENOENT: return 2;
        case ENOTDIR: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case ENOMEM: return 8;
        case EROFS: return 19;
        case EBUSY:
        case ETXTBSY: return 32;
        case EEXIST: return 80;
        case EINVAL: return 87;
        default: return kCodigoSemTabela;
    }
}

int codigoErroArquivo(int errnoValor, const std::string& caminho) {
    if (errnoValor == ENOENT && !pastaExiste(caminho)) return 3;
    return codigoErroArquivo(errnoValor);
}

std::string descricaoErroArquivo(int codigo) {
    for (const auto& e : kErros)
        if (e.codigo == codigo) return Trim(e.texto);
    return "";
}

std::string mensagemFalhaArquivoLog(int codigo) {
    std::string texto = "Problema na criação/abertura do arquivo de log";
    const std::string descricao = descricaoErroArquivo(codigo);
    if (descricao.empty()) return texto + "!";
    return texto + ":\r\nErro " + std::to_string(codigo) + " - " + descricao;
}

}  // namespace kel
