#include "src/scope/ScopeApi.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/scope/ScopeApiC.h"
#include "platform/win/BibliotecaDinamica.h"
#include "src/common/Alertas.h"
#include "src/common/Instalacao.h"
#include "src/common/Paths.h"

namespace kel {

namespace {

void* g_handle = nullptr;
std::string g_erroCarga;

// Room past the caller's blanks, for procedures that fill a buffer without being told its size.
constexpr std::size_t kFolga = 1024;

std::string apara(const std::string& s) {
    const char* brancos = " \t\r\n";
    std::size_t a = s.find_first_not_of(brancos);
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(brancos) - a + 1);
}

using win::resolve;
using win::Texto;

// One load of the library for one plain call, released at the end of the call.
template <class F, class... A>
RetornoScope chama(const char* nome, A... args) {
    const win::Carga c(scope::carregaBiblioteca("SCOPEAPI.DLL"), scope::liberaBiblioteca);
    if (!c.handle()) MSGALERT("Error code: 0 loading SCOPEAPI.DLL");
    return win::chama<F>(c.handle(), nome, args...);
}

// A plain call of a procedure of ScopeApiC.h, with its own type.
#define CHAMA(proc, ...) chama<decltype(proc)>(#proc __VA_OPT__(, ) __VA_ARGS__)

// A caller's pre-filled buffer: the library sees the blanks, a zero and room to spare; the
// caller gets back as many bytes as it gave.
class Buffer : public win::Buffer {
public:
    explicit Buffer(std::string& s, std::size_t tamanho = 0) : win::Buffer(s, std::max(tamanho, kFolga)) {}
};

uint8_t u8(int32_t v) { return static_cast<uint8_t>(v); }
uint16_t u16(int32_t v) { return static_cast<uint16_t>(v); }

std::string texto(const unsigned char* p, std::size_t largura) {
    const void* z = std::memchr(p, 0, largura);
    std::size_t n = z ? static_cast<std::size_t>(static_cast<const unsigned char*>(z) - p) : largura;
    return std::string(reinterpret_cast<const char*>(p), n);
}

int numero16(const unsigned char* p) { return p[0] | (p[1] << 8); }

}  // namespace

// ---- loading -----------------------------------------------------------------------------

namespace scope {

std::string caminhoBiblioteca() {
    std::string v = apara(instalacao::valor("BibliotecaScope", ""));
    if (v.empty()) return paths::junta(paths::junta(paths::programa(), "lib"), "libScopeApi.so");
    if (v[0] != '/') return paths::junta(paths::programa(), v);
    return v;
}

std::string arquivoBiblioteca(const std::string& nome) {
    if (strcasecmp(nome.c_str(), "scopeapi.dll") == 0 || strcasecmp(nome.c_str(), "libScopeApi.so") == 0)
        return caminhoBiblioteca();
    // Any other name is looked for in the library's folder, never through the search path.
    std::string lib = caminhoBiblioteca();
    return paths::junta(lib.substr(0, lib.rfind('/')), nome);
}

void* carregaBiblioteca(const std::string& nome) { return win::abreBiblioteca(arquivoBiblioteca(nome), g_erroCarga); }

void liberaBiblioteca(void* handle) { win::fechaBiblioteca(handle); }

std::string ultimoErroCarga() { return g_erroCarga; }

std::string identificacaoSimulador() {
    using Identifica = const char*();
    Identifica* f = resolve<Identifica>(g_handle, "ScopeSimIdentifica");
    const char* id = f ? f() : nullptr;
    return id ? id : "";
}

std::string textoDoBuffer(const std::string& buffer) {
    std::string s;
    s.reserve(buffer.size());
    for (char c : buffer)
        if (c != 0) s += c;
    return apara(s);
}

Lista decodificaParametrosColeta(const unsigned char* r) {
    using R = RegistroColeta;
    Lista l;
    l.emplace_back(numero16(r + offsetof(R, e1)));
    l.emplace_back(numero16(r + offsetof(R, e2)));
    l.emplace_back(numero16(r + offsetof(R, e3)));
    l.emplace_back(texto(r + offsetof(R, e4), sizeof(R::e4)));
    l.emplace_back(texto(r + offsetof(R, e5), sizeof(R::e5)));
    l.emplace_back(texto(r + offsetof(R, e6), sizeof(R::e6)));
    l.emplace_back(texto(r + offsetof(R, e7), sizeof(R::e7)));
    l.emplace_back(texto(r + offsetof(R, e8), sizeof(R::e8)));
    l.emplace_back(std::string(" "));
    l.emplace_back(numero16(r + offsetof(R, e10)));
    l.emplace_back(texto(r + offsetof(R, e11), sizeof(R::e11)));
    l.emplace_back(static_cast<int>(r[offsetof(R, e12)]));
    l.emplace_back(static_cast<int>(r[offsetof(R, e13)]));
    l.emplace_back(static_cast<int>(r[offsetof(R, e14)]));
    l.emplace_back(std::string(reinterpret_cast<const char*>(r + offsetof(R, e15)), sizeof(R::e15)));
    return l;
}

bool montaRegistroQrCode(const std::string& arquivo, const std::string& pasta, int tipo,
                         unsigned char (&r)[TAM_REGISTRO_QRCODE]) {
    // Fields of 257 and 321 bytes: longer names would run into the next field.
    if (arquivo.size() > 256 || pasta.size() > 320) return false;
    std::memset(r, 0, sizeof r);
    const int32_t versao = 1;
    std::memcpy(r, &versao, 4);
    std::memcpy(r + 4, "QRCODE00", 9);
    r[13] = static_cast<unsigned char>(tipo);
    std::memcpy(r + 14, arquivo.data(), arquivo.size());
    std::memcpy(r + 271, pasta.data(), pasta.size());
    return true;
}

}  // namespace scope

// ---- plain bindings ----------------------------------------------------------------------

RetornoScope SCOPEOPEN(const std::string& modo, const std::string& empresa, const std::string& filial,
                       const std::string& pdv) {
    Texto m(modo), e(empresa), f(filial), p(pdv);
    return CHAMA(ScopeOpen, m.p(), e.p(), f.p(), p.p());
}
RetornoScope SCOPECLOSE() { return CHAMA(ScopeClose); }
RetornoScope SCOPEVALIDAINTERFACEPP(int32_t interfacePP) { return CHAMA(ScopeValidaInterfacePP, u8(interfacePP)); }
RetornoScope SCOPESETAPLCOLETA() { return CHAMA(ScopeSetAplColeta); }
RetornoScope SCOPECONFIGURA(int32_t opcao, int32_t valor) { return CHAMA(ScopeConfigura, opcao, valor); }
RetornoScope SCOPEMTEFONOFF(int32_t trata) { return CHAMA(ScopeMTEFOnOff, u8(trata)); }
RetornoScope SCOPEABRESESSAOTEF() { return CHAMA(ScopeAbreSessaoTEF); }

RetornoScope SCOPEFECHASESSAOTEF(int32_t acao, int32_t& desfez) {
    uint8_t flag = 0;  // the library writes one byte
    RetornoScope r = CHAMA(ScopeFechaSessaoTEF, u8(acao), &flag);
    if (r) desfez = flag;
    return r;
}

RetornoScope SCOPESTATUS() { return CHAMA(ScopeStatus); }

RetornoScope SCOPERESUMEPARAM(int32_t estado, const std::string& valor, int32_t tipo, int32_t acao) {
    Texto v(valor);
    return CHAMA(ScopeResumeParam, estado, v.p(), u16(tipo), acao);
}

RetornoScope SCOPEFORNECECAMPO(int32_t campo, const std::string& valor) {
    Texto v(valor);
    return CHAMA(ScopeForneceCampo, u8(campo), v.p());
}

RetornoScope SCOPEMENURECUPERAITENS(int32_t tabela, std::string& buffer, int32_t tamanho) {
    Buffer b(buffer, static_cast<std::size_t>(std::max(tamanho, 0)));
    return CHAMA(ScopeMenuRecuperaItens, u8(tabela), b.p(), u16(tamanho));
}

RetornoScope SCOPEMENUSELECIONAITEM(int32_t item) { return CHAMA(ScopeMenuSelecionaItem, u8(item)); }
RetornoScope SCOPEOBTEMHANDLE(int32_t deslocamento) { return CHAMA(ScopeObtemHandle, deslocamento); }

RetornoScope SCOPEOBTEMCAMPOEXT(int32_t handle, int32_t mascara, int32_t mascara2, int32_t separador,
                                std::string& buffer) {
    Buffer b(buffer);
    return CHAMA(ScopeObtemCampoExt, handle, mascara, mascara2, u8(separador), b.p());
}

RetornoScope SCOPEOBTEMCAMPOEXT2(int32_t handle, int32_t mascara, int32_t mascara2, int32_t mascara3,
                                 int32_t separador, std::string& buffer) {
    Buffer b(buffer);
    return CHAMA(ScopeObtemCampoExt2, handle, mascara, mascara2, mascara3, u8(separador), b.p());
}

RetornoScope SCOPEOBTEMCAMPOEXT3(int32_t handle, int32_t mascara, int32_t mascara2, int32_t mascara3,
                                 int32_t mascara4, int32_t separador, std::string& buffer) {
    Buffer b(buffer);
    return CHAMA(ScopeObtemCampoExt3, handle, mascara, mascara2, mascara3, mascara4, u8(separador), b.p());
}

RetornoScope SCOPEGETCUPOMPROMOCIONAL(int32_t tamanho1, std::string& buffer1, int32_t tamanho2,
                                      std::string& buffer2, int32_t& vias) {
    uint8_t flag = 0;  // the library writes one byte
    RetornoScope r;
    {
        Buffer b1(buffer1, static_cast<std::size_t>(std::max(tamanho1, 0)));
        Buffer b2(buffer2, static_cast<std::size_t>(std::max(tamanho2, 0)));
        r = CHAMA(ScopeGetCupomPromocional, u16(tamanho1), b1.p(), u16(tamanho2), b2.p(), &flag);
    }
    if (r) vias = flag;
    return r;
}

RetornoScope SCOPECOMPRACARTAODEBITO(const std::string& centavos) {
    Texto v(centavos);
    return CHAMA(ScopeCompraCartaoDebito, v.p());
}

RetornoScope SCOPECOMPRACARTAOCREDITO(const std::string& centavos, const std::string& taxaServico) {
    Texto v(centavos), t(taxaServico);
    return CHAMA(ScopeCompraCartaoCredito, v.p(), t.p());
}

RetornoScope SCOPECARTEIRAVIRTUALEX(int32_t bandeira, int32_t rede) {
    return CHAMA(ScopeCarteiraVirtualEx, u16(bandeira), u16(rede));
}

RetornoScope SCOPECOMPRACARTAOVIRTUAL(int32_t param1, int32_t param2, const std::optional<std::string>& param3,
                                      int32_t param4) {
    std::optional<Texto> t;
    if (param3) t.emplace(*param3);
    return CHAMA(ScopeCompraCartaoVirtual, param1, param2, t ? t->p() : nullptr, param4);
}

RetornoScope SCOPEPAGAMENTO(int32_t servico, int32_t bandeira) {
    return CHAMA(ScopePagamento, u16(servico), u16(bandeira));
}

RetornoScope SCOPECANCELAMENTO(const std::string& centavos, const std::string& taxaServico) {
    Texto v(centavos), t(taxaServico);
    return CHAMA(ScopeCancelamento, v.p(), t.p());
}

RetornoScope SCOPECONSULTASALDODEBITO(const std::string& valor) {
    Texto v(valor);
    return CHAMA(ScopeConsultaSaldoDebito, v.p());
}

RetornoScope SCOPECONSULTASALDOCREDITO() { return CHAMA(ScopeConsultaSaldoCredito); }
RetornoScope SCOPERECARGACELULAR() { return CHAMA(ScopeRecargaCelular); }

RetornoScope SCOPESIMULACAOCREDIARIO(int32_t grupoServico, const std::string& centavos,
                                     const std::string& taxaServico) {
    Texto v(centavos), t(taxaServico);
    return CHAMA(ScopeSimulacaoCrediario, u16(grupoServico), v.p(), t.p());
}

RetornoScope SCOPEREIMPRESSAOOFFLINE() { return CHAMA(ScopeReimpressaoOffLine); }

RetornoScope SCOPEPPOPENSECURE(int32_t canal, const std::string& porta) {
    Texto p(porta);
    return CHAMA(ScopePPOpenSecure, u16(canal), p.p());
}

RetornoScope SCOPEPPCLOSE(const std::string& texto) {
    Texto t(texto);
    return CHAMA(ScopePPClose, t.p());
}

RetornoScope SCOPEPPDISPLAY(const std::string& texto) {
    Texto t(texto);
    return CHAMA(ScopePPDisplay, t.p());
}

RetornoScope SCOPEPPGETCOMPORT(std::string& buffer) {
    Buffer b(buffer);
    return CHAMA(ScopePPGetCOMPort, b.p());
}

RetornoScope SCOPEPPGETINFOEX(int32_t saida, int32_t tamanho, std::string& buffer) {
    Buffer b(buffer, static_cast<std::size_t>(std::max(tamanho, 0)));
    return CHAMA(ScopePPGetInfoEx, u16(saida), u16(tamanho), b.p());
}

RetornoScope SCOPEPPSTARTGETKEY() { return CHAMA(ScopePPStartGetKey); }
RetornoScope SCOPEPPGETKEY() { return CHAMA(ScopePPGetKey); }

RetornoScope SCOPEPPSTARTGETPIN(const std::string& mensagem) {
    Texto m(mensagem);
    return CHAMA(ScopePPStartGetPIN, m.p());
}

RetornoScope SCOPEPPGETPIN(std::string& buffer) {
    Buffer b(buffer);
    return CHAMA(ScopePPGetPIN, b.p());
}

RetornoScope SCOPEPPSTARTGETDATA(int32_t dado, int32_t minimo, int32_t maximo) {
    return CHAMA(ScopePPStartGetData, u16(dado), u16(minimo), u16(maximo));
}

RetornoScope SCOPEPPGETDATA(int32_t tamanho, std::string& buffer) {
    Buffer b(buffer, static_cast<std::size_t>(std::max(tamanho, 0)));
    return CHAMA(ScopePPGetData, u16(tamanho), b.p());
}

RetornoScope SCOPEPPABORT() { return CHAMA(ScopePPAbort); }

// ---- record wrappers ---------------------------------------------------------------------

void SETHANDLESCOPE(void* handle) { g_handle = handle; }
void* PEGAHANDLESCOPE() { return g_handle; }

int32_t SCOPEOBTEMPARAMETROSCOLETA(int32_t estado, Lista& parametros) {
    // Zeroed, and with room to spare past the record for a library that writes a little more.
    unsigned char registro[512] = {};
    static_assert(sizeof registro >= scope::TAM_PARAMETROS_COLETA);
    int32_t codigo = scope::ERRO_GENERICO;
    if (auto* f = resolve<decltype(ScopeGetParam)>(g_handle, "ScopeGetParam")) codigo = f(estado, registro);
    for (auto& v : scope::decodificaParametrosColeta(registro)) parametros.push_back(std::move(v));
    return codigo;
}

int32_t SCOPEOBTEMCUPONS(int32_t tamanho1, std::string& texto1, int32_t tamanho2, std::string& texto2,
                         int32_t tamanho3, std::string& texto3, int32_t tamanho4, std::string& texto4,
                         int32_t& flag) {
    auto tam = [](int32_t t) { return static_cast<uint16_t>(std::clamp(t, 1, 0xFFFF)); };
    const uint16_t t[4] = {tam(tamanho1), tam(tamanho2), tam(tamanho3), tam(tamanho4)};
    std::vector<char> b[4];
    for (int i = 0; i < 4; ++i) b[i].assign(t[i] + 1u, 0);
    uint8_t linhas = 0;
    int32_t codigo = scope::ERRO_GENERICO;
    if (auto* f = resolve<decltype(ScopeGetCupomEx)>(g_handle, "ScopeGetCupomEx"))
        codigo = f(t[0], b[0].data(), t[1], b[1].data(), t[2], b[2].data(), t[3], b[3].data(), &linhas);
    std::string* saida[4] = {&texto1, &texto2, &texto3, &texto4};
    for (int i = 0; i < 4; ++i) *saida[i] = texto(reinterpret_cast<unsigned char*>(b[i].data()), t[i]);
    flag = linhas;
    return codigo;
}

namespace {

int32_t listaRecarga(const char* nome, int32_t tipo, std::string& buffer, std::size_t tamanho) {
    std::vector<char> b(tamanho, 0);
    int32_t codigo = scope::ERRO_GENERICO;
    if (auto* f = resolve<decltype(ScopeRecuperaOperadorasRecCel)>(g_handle, nome))
        codigo = f(u8(tipo), b.data(), static_cast<uint16_t>(tamanho));
    buffer.assign(b.data(), tamanho);
    return codigo;
}

}  // namespace

int32_t SCOPERECUPERAOPERADORASRECCEL(int32_t tipo, std::string& buffer) {
    return listaRecarga("ScopeRecuperaOperadorasRecCel", tipo, buffer, scope::TAM_OPERADORAS_RECARGA);
}

int32_t SCOPERECUPERAVALORESRECCEL(int32_t tipo, std::string& buffer) {
    static_assert(std::is_same_v<decltype(ScopeRecuperaValoresRecCel), decltype(ScopeRecuperaOperadorasRecCel)>);
    return listaRecarga("ScopeRecuperaValoresRecCel", tipo, buffer, scope::TAM_VALORES_RECARGA);
}

void SCOPEEXIBEQRCODEPP(const std::string& arquivo, const std::string& pasta, int tipo) {
    unsigned char registro[scope::TAM_REGISTRO_QRCODE];
    if (!scope::montaRegistroQrCode(arquivo, pasta, tipo, registro)) return;
    auto* carrega = resolve<decltype(ScopePPMMFileLoad)>(g_handle, "ScopePPMMFileLoad");
    if (!carrega || carrega(registro) != 0) return;
    if (auto* exibe = resolve<decltype(ScopePPMMDisplayImage)>(g_handle, "ScopePPMMDisplayImage")) {
        char nome[] = "QRCODE00";
        exibe(nome);
    }
}

int32_t SCOPEREMOVEQRCODEPP() {
    if (auto* apaga = resolve<decltype(ScopePPMMFileDelete)>(g_handle, "ScopePPMMFileDelete")) {
        char nome[] = "QRCODE00";
        apaga(nome);
    }
    return 0;
}

}  // namespace kel
