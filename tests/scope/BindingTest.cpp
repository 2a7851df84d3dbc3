// The bindings against the real simulated library: loading, missing library and procedure,
// argument passing, record decoding, and one debit sale run call by call.
#include <cstring>
#include <functional>

#include "ApoioScope.h"
#include "src/scope/QrCode.h"

namespace kel::teste {
namespace {

using Binding = ScopeTeste;

// Plays one scripted debit sale from opening the connection to confirming it, then compares the
// library's journal with the exact list of calls. Adding, dropping or moving a wrapper call above
// means changing that list too.
TEST_F(Binding, VendaDebitoAprovadaChamadaAChamada) {
    // SCOPESTATUS walks these steps: two busy answers, then FC09, FCFF and FC46, each resumed by
    // the test, and finally 0 for the approval.
    cenario(R"(
[operacao]
inicio = ScopeCompraCartaoDebito
valor = 1000
passo = ocupado 2
passo = estado FC09 linha1="A VISTA?" linha2="CONFIRME" espera=1
passo = estado FCFF linha2="AGUARDE A SENHA"
passo = estado FC46 linha1="APROVADA" linha2="RETIRE O CARTAO"
passo = aprova
nsu = 123456
)");
    // Starts at -1 so that the 0 expected below proves the wrapper wrote it.
    int32_t desfez = -1;
    EXPECT_EQ(SCOPEVALIDAINTERFACEPP(2), 0);
    EXPECT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0);
    EXPECT_EQ(SCOPESETAPLCOLETA(), 0);
    EXPECT_EQ(SCOPECONFIGURA(1, 1), 0);
    EXPECT_EQ(SCOPEMTEFONOFF(1), 0);
    // Closing before this test has opened a session succeeds and reports nothing undone.
    EXPECT_EQ(SCOPEFECHASESSAOTEF(0, desfez), 0);
    EXPECT_EQ(desfez, 0);
    EXPECT_EQ(SCOPEABRESESSAOTEF(), 0);
    EXPECT_EQ(SCOPEPPOPENSECURE(1, "3"), 0);
    EXPECT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);

    // "ocupado 2" is used up by these two calls, so the third status is the first to show a
    // collection state.
    EXPECT_EQ(SCOPESTATUS(), scope::EM_ANDAMENTO);
    EXPECT_EQ(SCOPESTATUS(), scope::EM_ANDAMENTO);
    EXPECT_EQ(SCOPESTATUS(), 0xFC09);
    Lista p;
    // Reading the record does not move the sale on; the resumes below do. Elements 4 and 5
    // (indexes 3 and 4) are the scenario's linha1 and linha2.
    EXPECT_EQ(SCOPEOBTEMPARAMETROSCOLETA(0xFC09, p), 0);
    ASSERT_EQ(p.size(), 15u);
    EXPECT_EQ(p[3].texto(), "A VISTA?");
    EXPECT_EQ(p[4].texto(), "CONFIRME");
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC09, "1", 4, 0), 0);
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC09, "", 4, 0), 0);

    EXPECT_EQ(SCOPESTATUS(), 0xFCFF);
    EXPECT_EQ(SCOPERESUMEPARAM(0xFCFF, "", 4, 0), 0);
    EXPECT_EQ(SCOPESTATUS(), 0xFC46);
    std::string cab, cliente, loja, reduzido;
    int32_t flag = -1;
    // Coupons are fetched while FC46 is still the current state, before its resume lets the sale
    // reach 0. The strings go in empty: the wrapper provides the room the sizes ask for.
    EXPECT_EQ(SCOPEOBTEMCUPONS(1024, cab, 2048, cliente, 2048, loja, 2048, reduzido, flag), 0);
    EXPECT_NE(cliente.find("SIMULADOR"), std::string::npos);
    EXPECT_NE(cliente.find("NSU: 123456"), std::string::npos);
    EXPECT_NE(loja.find("SIMULADOR"), std::string::npos);
    EXPECT_NE(reduzido.find("SIMULADOR"), std::string::npos);
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC46, "", 4, 0), 0);

    EXPECT_EQ(SCOPESTATUS(), 0);
    // The handle is optional, so it is asserted before being dereferenced in the field calls.
    auto h = SCOPEOBTEMHANDLE(9);
    ASSERT_TRUE(h);
    std::string nsu = brancos(1024), portador = brancos(26), cnpj = brancos(1024);
    // Each variant takes its field bit in a different mask position: first for Ext, fourth for
    // Ext3, third for Ext2. The journal prints masks in decimal, so 0x4000 is listed as 16384 and
    // 0x2000 as 8192.
    EXPECT_EQ(SCOPEOBTEMCAMPOEXT(*h, 0x4000, 0, 0, nsu), 0);
    EXPECT_EQ(scope::textoDoBuffer(nsu), "123456");
    EXPECT_EQ(SCOPEOBTEMCAMPOEXT3(*h, 0, 0, 0, 0x1, 0, portador), 0);
    // The buffer keeps the caller's 26 characters although the name has 16; textoDoBuffer does the
    // cutting.
    EXPECT_EQ(portador.size(), 26u);
    EXPECT_EQ(scope::textoDoBuffer(portador), "CLIENTE SIMULADO");
    EXPECT_EQ(SCOPEOBTEMCAMPOEXT2(*h, 0, 0, 0x2000, 0, cnpj), 0);
    EXPECT_EQ(scope::textoDoBuffer(cnpj), "");

    // Closing with 1 confirms the sale, which the CONFIRMADA event below shows; desfez stays 0
    // because nothing was undone.
    EXPECT_EQ(SCOPEFECHASESSAOTEF(1, desfez), 0);
    EXPECT_EQ(desfez, 0);

    const std::vector<std::string> esperado = {
        "ScopeValidaInterfacePP(2) -> 0",
        R"(ScopeOpen("2", "0001", "001", "001") -> 0)",
        "ScopeSetAplColeta() -> 0",
        "ScopeConfigura(1, 1) -> 0",
        "ScopeMTEFOnOff(1) -> 0",
        "ScopeFechaSessaoTEF(0, &desfez) -> 0",
        "ScopeAbreSessaoTEF() -> 0",
        R"(ScopePPOpenSecure(1, "3") -> 0)",
        R"(ScopeCompraCartaoDebito("1000") -> 0)",
        "ScopeStatus() -> 0xFE00",
        "ScopeStatus() -> 0xFE00",
        "ScopeStatus() -> 0xFC09",
        R"(ScopeGetParam(0xFC09, rec) -> 0 => "A VISTA?" "CONFIRME")",
        R"(ScopeResumeParam(0xFC09, "1", 4, 0) -> 0)",
        R"(ScopeResumeParam(0xFC09, "", 4, 0) -> 0)",
        "ScopeStatus() -> 0xFCFF",
        R"(ScopeResumeParam(0xFCFF, "", 4, 0) -> 0)",
        "ScopeStatus() -> 0xFC46",
        "ScopeGetCupomEx(1024, cabec, 2048, cliente, 2048, loja, 2048, reduzido) -> 0",
        R"(ScopeResumeParam(0xFC46, "", 4, 0) -> 0)",
        "ScopeStatus() -> 0",
        "ScopeObtemHandle(9) -> 1001",
        R"(ScopeObtemCampoExt(1001, 16384, 0, 0, buf) -> 0 => "123456")",
        R"(ScopeObtemCampoExt3(1001, 0, 0, 0, 1, 0, buf) -> 0 => "CLIENTE SIMULADO")",
        R"(ScopeObtemCampoExt2(1001, 0, 0, 8192, 0, buf) -> 0 => "")",
        "ScopeFechaSessaoTEF(1, &desfez) -> 0",
    };
    // linhas(false) leaves out the event lines, so the approval and the confirmation are looked up
    // separately in the full journal.
    EXPECT_EQ(linhas(false), esperado);
    EXPECT_TRUE(noDiario("# APROVADA handle=1001 nsu=123456 valor=1000 inicio=ScopeCompraCartaoDebito"));
    EXPECT_TRUE(noDiario("# CONFIRMADA handle=1001 nsu=123456 valor=1000"));
    EXPECT_TRUE(violacoes().empty()) << diario();
}

// Either spelling of the Windows name leads to the configured library file.
TEST_F(Binding, OsDoisNomesDaBibliotecaDaoOMesmoArquivo) {
    EXPECT_EQ(scope::arquivoBiblioteca("SCOPEAPI.DLL"), KEL_SCOPE_SIMULADOR);
    EXPECT_EQ(scope::arquivoBiblioteca("scopeapi.dll"), KEL_SCOPE_SIMULADOR);
    // Both loads are the same object, so the state the connection holds is the plain calls' state.
    void* outro = scope::carregaBiblioteca("SCOPEAPI.DLL");
    EXPECT_EQ(outro, handle);
    // Pairs with the second load; the fixture keeps its own load and releases it in TearDown.
    scope::liberaBiblioteca(outro);

    // rfind from position 0 can match only at the start, so this is a prefix test and the rest of
    // the identification may vary.
    EXPECT_EQ(scope::identificacaoSimulador().rfind("SIMULADOR SCOPE", 0), 0u);

    // A relative setting is joined to the program folder. The fixture's TearDown clears these
    // overrides.
    instalacao::define("BibliotecaScope", "lib/outra.so");
    EXPECT_EQ(scope::caminhoBiblioteca(), dir / "lib/outra.so");
    instalacao::define("BibliotecaScope", "");
    EXPECT_EQ(scope::caminhoBiblioteca(), dir / "lib/libScopeApi.so");
}

// With a library file that does not exist, each call must raise one alert box and report failure
// without touching the caller's output variables.
TEST(BindingSemBiblioteca, CadaChamadaAvisaENaoDaValor) {
    TempDir dir;
    ComAlertas alertas;
    paths::setPrograma(dir.path());
    instalacao::define("BibliotecaScope", dir / "nao-existe.so");
    std::string buf = brancos(48);
    int32_t desfez = 7;
    // The mix covers calls with no arguments, with strings, with an output number, with a buffer
    // and with an optional value.
    const std::vector<std::function<RetornoScope()>> chamadas = {
        [] { return SCOPESTATUS(); },
        [] { return SCOPEOPEN("2", "1", "1", "1"); },
        [&] { return SCOPEFECHASESSAOTEF(0, desfez); },
        [&] { return SCOPEPPGETCOMPORT(buf); },
        [] { return SCOPECOMPRACARTAOVIRTUAL(0, 0, std::nullopt, 0); },
    };
    for (const auto& c : chamadas) EXPECT_FALSE(ACAOREALIZADACOMSUCESSO(c()));
    ASSERT_EQ(alertas->caixas.size(), chamadas.size());
    for (const auto& cx : alertas->caixas) EXPECT_EQ(cx.texto, "Error code: 0 loading SCOPEAPI.DLL");
    // The 7 and the 48 spaces set before the calls survive, so a failed call cannot be mistaken
    // for one that answered.
    EXPECT_EQ(desfez, 7);
    EXPECT_EQ(buf, brancos(48));
    EXPECT_NE(scope::ultimoErroCarga().find("nao-existe.so"), std::string::npos);
    instalacao::limpa();
}

// Unlike the plain calls, these wrappers do reset their outputs on failure: the record still has
// 15 elements, so callers can index it, and old coupon text and the flag are cleared.
TEST(BindingSemBiblioteca, EmbrulhosSemHandleDevolvemErroEValoresVazios) {
    SETHANDLESCOPE(nullptr);
    Lista p;
    EXPECT_EQ(SCOPEOBTEMPARAMETROSCOLETA(0xFC09, p), scope::ERRO_GENERICO);
    EXPECT_EQ(p.size(), 15u);
    std::string a = "x", b = "x", c = "x", d = "x";
    int32_t flag = 9;
    EXPECT_EQ(SCOPEOBTEMCUPONS(1024, a, 2048, b, 2048, c, 2048, d, flag), scope::ERRO_GENERICO);
    EXPECT_EQ(a + b + c + d, "");
    EXPECT_EQ(flag, 0);
    std::string ops, vals;
    EXPECT_EQ(SCOPERECUPERAOPERADORASRECCEL(2, ops), scope::ERRO_GENERICO);
    // Comparing with a string of zero bytes checks the length as well as the content: 2002 bytes
    // here and 427 for the values.
    EXPECT_EQ(ops, std::string(2002, '\0'));
    EXPECT_EQ(SCOPERECUPERAVALORESRECCEL(2, vals), scope::ERRO_GENERICO);
    EXPECT_EQ(vals, std::string(427, '\0'));
    EXPECT_EQ(SCOPEREMOVEQRCODEPP(), 0);
}

// A library that loads but lacks procedures behaves differently from a missing one: no alert
// appears, SCOPEOPEN gives no value and SCOPESTATUS answers "in progress", so code polling it
// would keep waiting.
TEST(BindingIncompleta, ProcedimentoAusenteNaoEChamadoNemAvisa) {
    TempDir dir;
    ComAlertas alertas;
    paths::setPrograma(dir.path());
    instalacao::define("BibliotecaScope", KEL_SCOPE_INCOMPLETA);
    void* h = scope::carregaBiblioteca();
    ASSERT_NE(h, nullptr);
    SETHANDLESCOPE(h);
    EXPECT_EQ(SCOPEOPEN("2", "1", "1", "1"), std::nullopt);
    EXPECT_EQ(SCOPESTATUS(), scope::EM_ANDAMENTO);
    Lista p;
    EXPECT_EQ(SCOPEOBTEMPARAMETROSCOLETA(0xFC09, p), scope::ERRO_GENERICO);
    EXPECT_EQ(p.size(), 15u);
    EXPECT_TRUE(alertas->caixas.empty());
    EXPECT_EQ(scope::identificacaoSimulador(), "");
    // The shared handle is cleared before the release so that no later wrapper call uses an
    // unloaded library.
    SETHANDLESCOPE(nullptr);
    scope::liberaBiblioteca(h);
    instalacao::limpa();
}

// ---- records ------------------------------------------------------------------------------

// Offsets of the platform's library: the Linux record has a filler byte after the 17-byte
// key, so elements 10 to 15 sit one byte later than in the packed Windows record.
#if defined(_WIN32)
constexpr std::size_t kE10 = 279, kE11 = 281, kE12 = 301, kE15 = 304, kTamanho = 409;
#else
// The key starts at 262 and takes 17 bytes, ending at 279; the filler moves element 10 to 280. The
// raw tail has 105 bytes on both platforms: 410 - 305 here, 409 - 304 when packed.
constexpr std::size_t kE10 = 280, kE11 = 282, kE12 = 302, kE15 = 305, kTamanho = 410;
#endif

TEST(RegistroColeta, DecodificaCamposCurtosLongosEBrutos) {
    EXPECT_EQ(scope::TAM_PARAMETROS_COLETA, kTamanho);
    unsigned char r[kTamanho] = {};
    // Low byte first: 0x34 + 0x12 * 256 = 0x1234.
    r[0] = 0x34; r[1] = 0x12;        // 0x1234
    r[4] = 0xFF; r[5] = 0xFF;        // unsigned 65535
    std::memcpy(r + 6, "LINHA 1", 7);
    // The next field starts right behind at 134, so a decoder reading up to the first zero would
    // append the ten Ys to the Xs.
    std::memset(r + 70, 'X', 64);    // fills its 64 bytes: no zero inside the field
    std::memset(r + 134, 'Y', 10);
    std::memcpy(r + 262, "12345678901234567", 17);
    r[kE10] = 2; r[kE10 + 1] = 1;    // 258
    std::memcpy(r + kE11, "CAMPO11", 7);
    // Three neighbouring single bytes; 200 and 255 would turn negative if read as signed.
    r[kE12] = 200; r[kE12 + 1] = 1; r[kE12 + 2] = 255;
    r[kE15] = 'A'; r[kTamanho - 1] = 'Z';

    Lista e = scope::decodificaParametrosColeta(r);
    ASSERT_EQ(e.size(), 15u);
    EXPECT_EQ(e[0].numero(), 0x1234);
    EXPECT_EQ(e[1].numero(), 0);
    EXPECT_EQ(e[2].numero(), 65535);
    EXPECT_EQ(e[3].texto(), "LINHA 1");
    EXPECT_EQ(e[4].texto(), std::string(64, 'X'));
    EXPECT_EQ(e[5].texto(), std::string(10, 'Y'));
    EXPECT_EQ(e[6].texto(), "");
    EXPECT_EQ(e[7].texto(), "12345678901234567");
    // Element 9 has no bytes of its own: in the packed record the key ends exactly where element
    // 10 begins. The decoder supplies one blank.
    EXPECT_EQ(e[8].texto(), " ");
    EXPECT_EQ(e[9].numero(), 258);
    EXPECT_EQ(e[10].texto(), "CAMPO11");
    EXPECT_EQ(e[11].numero(), 200);
    EXPECT_EQ(e[12].numero(), 1);
    EXPECT_EQ(e[13].numero(), 255);
    // The last element is raw: unlike the text fields it is not cut at the first zero, so all 105
    // bytes come back.
    std::string bruto = e[14].texto();
    ASSERT_EQ(bruto.size(), 105u);
    EXPECT_EQ(bruto.front(), 'A');
    EXPECT_EQ(bruto.back(), 'Z');
    EXPECT_EQ(bruto[1], '\0');
}

// The library's record read back through the wrapper: both sides coded their layouts apart,
// so they agree only when both follow the platform's.
TEST_F(Binding, RegistroDaBibliotecaLidoNosSeusLugares) {
    cenario("[operacao]\npasso = estado FC12 linha1=\"UM\" linha2=\"DOIS\" valida=digitos:6\npasso = aprova\n");
    conectaEAbreSessao();
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    // The status call brings the operation to FC12; the record read next describes that state.
    ASSERT_EQ(SCOPESTATUS(), 0xFC12);
    Lista p;
    ASSERT_EQ(SCOPEOBTEMPARAMETROSCOLETA(0xFC12, p), 0);
    ASSERT_EQ(p.size(), 15u);
    EXPECT_EQ(p[0].numero(), 0xFC12);
    // Both length elements come from "digitos:6" in the scenario.
    EXPECT_EQ(p[1].numero(), 6);
    EXPECT_EQ(p[2].numero(), 6);
    EXPECT_EQ(p[3].texto(), "UM");
    EXPECT_EQ(p[4].texto(), "DOIS");
    EXPECT_EQ(p[5].texto(), "COMPRA DEBITO");
    EXPECT_EQ(p[6].texto(), "SIMULADOR SCOPE");
    EXPECT_EQ(p[7].texto(), "SIMULADOR-WRKKEY");
    EXPECT_EQ(p[8].texto(), " ");
    EXPECT_EQ(p[9].numero(), 1);
    EXPECT_EQ(p[10].texto(), "ESTADO 0xFC12");
    EXPECT_EQ(p[11].numero(), 0x12);
    EXPECT_EQ(p[12].numero(), 0x13);
    EXPECT_EQ(p[13].numero(), 0x14);
    const std::string bruto = p[14].texto();
    ASSERT_EQ(bruto.size(), 105u);
    EXPECT_EQ(bruto.substr(0, 16), "SIMULADOR SCOPE ");
    EXPECT_EQ(bruto.find('\0'), std::string::npos);
    // A last argument of 2 cancels, where 0 continues, so the scripted approval is not reached.
    SCOPERESUMEPARAM(0xFC12, "", 4, 2);
}

TEST_F(Binding, RegistroIntocadoDaZerosETextosVazios) {
    Lista p;
    // No operation: the library leaves the record as it was.
    EXPECT_NE(SCOPEOBTEMPARAMETROSCOLETA(0xFC09, p), 0);
    ASSERT_EQ(p.size(), 15u);
    // Even an unfilled record is decoded in full: numbers are 0 and texts empty, apart from the
    // supplied blank and the raw tail, which keeps its length.
    for (int i : {0, 1, 2, 9, 11, 12, 13}) EXPECT_EQ(p[i].numero(), 0) << i;
    for (int i : {3, 4, 5, 6, 7, 10}) EXPECT_EQ(p[i].texto(), "") << i;
    EXPECT_EQ(p[8].texto(), " ");
    EXPECT_EQ(p[14].texto(), std::string(105, '\0'));
}

TEST(RegistroQrCode, CamposNosSeusLugaresELimitesDeTamanho) {
    unsigned char r[scope::TAM_REGISTRO_QRCODE];
    // The non-zero fill exposes any byte the builder forgets to write.
    std::memset(r, 0xAA, sizeof r);
    ASSERT_TRUE(scope::montaRegistroQrCode("QRCode.png", "/opt/kel/", 49, r));
    int32_t versao;
    std::memcpy(&versao, r, 4);
    EXPECT_EQ(versao, 1);
    EXPECT_STREQ(reinterpret_cast<char*>(r + 4), "QRCODE00");
    EXPECT_EQ(r[13], 49);
    EXPECT_STREQ(reinterpret_cast<char*>(r + 14), "QRCode.png");
    EXPECT_STREQ(reinterpret_cast<char*>(r + 271), "/opt/kel/");
    EXPECT_EQ(r[270], 0);  // no filler byte left unset
    EXPECT_EQ(r[591], 0);

    // Longest accepted names: 256 characters from offset 14 put the terminator at 270, and 320
    // from offset 271 put it at 591. One character more in either is refused.
    EXPECT_TRUE(scope::montaRegistroQrCode(std::string(256, 'a'), std::string(320, 'b'), 49, r));
    EXPECT_EQ(r[270], 0);
    EXPECT_EQ(r[591], 0);
    EXPECT_FALSE(scope::montaRegistroQrCode(std::string(257, 'a'), "/", 49, r));
    EXPECT_FALSE(scope::montaRegistroQrCode("QRCode.png", std::string(321, 'b'), 49, r));
}

// ---- arguments as the library receives them ------------------------------------------------

TEST_F(Binding, ArgumentosChegamComoOSistemaPassa) {
    conectaEAbreSessao();
    // An absent optional must reach the library as a null pointer, not as an empty text.
    EXPECT_EQ(SCOPECOMPRACARTAOVIRTUAL(0, 0, std::nullopt, 0), 0);
    EXPECT_TRUE(noDiario("ScopeCompraCartaoVirtual(0, 0, NULL, 0) -> 0"));
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC00, "", 4, 2), 0);  // cancel it
    // Narrow parameters receive the values the system passes.
    EXPECT_EQ(SCOPEPAGAMENTO(0, 65535), 0);
    // Seeing 65535 in the journal shows the narrow parameter arrived unsigned, not as -1.
    EXPECT_TRUE(noDiario("ScopePagamento(0, 65535) -> 0"));
    EXPECT_EQ(SCOPEFORNECECAMPO(27, "001;002"), 0);
    EXPECT_TRUE(noDiario(R"(ScopeForneceCampo(27, "001;002") -> 0)"));
}

TEST_F(Binding, BuffersVoltamDoTamanhoQueOChamadorDeu) {
    cenario("[pinpad]\nporta = 3\n");
    std::string porta = brancos(48);
    EXPECT_EQ(SCOPEPPGETCOMPORT(porta), 0);
    ASSERT_EQ(porta.size(), 48u);
    // The library writes the digit and its terminator; the other 46 spaces stay as they were. The
    // explicit length 2 is needed because a plain literal would stop at the zero.
    EXPECT_EQ(porta.substr(0, 2), std::string("3\0", 2));
    EXPECT_EQ(porta.substr(2), brancos(46));
    EXPECT_EQ(scope::textoDoBuffer(porta), "3");
}

TEST_F(Binding, CupomPromocionalDevolveVias) {
    // In a raw string \n stays as two characters; the simulator turns it into the line break
    // expected below.
    cenario(R"(
[operacao]
cupomPromocional = PROMOCAO\nVOLTE SEMPRE
vias = 2
)");
    conectaEAbreSessao();
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("500"), 0);
    std::string cab = brancos(1024), cupom = brancos(2048);
    int32_t vias = 0;
    EXPECT_EQ(SCOPEGETCUPOMPROMOCIONAL(1024, cab, 2048, cupom, vias), 0);
    EXPECT_EQ(vias, 2);
    EXPECT_EQ(cupom.size(), 2048u);
    // The buffer comes back at its full 2048 characters, so the text is cut at its terminator
    // before searching.
    std::string texto = cupom.substr(0, cupom.find('\0'));
    EXPECT_NE(texto.find("SIMULADOR"), std::string::npos);
    EXPECT_NE(texto.find("PROMOCAO\nVOLTE SEMPRE"), std::string::npos);
}

TEST_F(Binding, ExibeQrCodeSoMostraQuandoCarregou) {
    std::string png = dir / "QRCode.png";
    ASSERT_EQ(QRCODE("SIMULADOR-PIX-1", png), 0);
    ASSERT_TRUE(qrcode::redimensionaPng(png, 200));

    cenario("[pinpad]\nqrcode = nao\n");
    // Loading a scenario forgets earlier state, so the pinpad is opened again after each one.
    ASSERT_EQ(SCOPEPPOPENSECURE(1, "1"), 0);
    SCOPEEXIBEQRCODEPP("QRCode.png", dir.path() + "/", 49);
    // The refused load (17) must end the sequence: no display call may follow. The scenario load
    // cleared the journal, so the check covers this attempt alone.
    EXPECT_TRUE(noDiario("ScopePPMMFileLoad(rec) -> 17"));
    EXPECT_FALSE(noDiario("ScopePPMMDisplayImage"));

    cenario("[pinpad]\nqrcode = sim\nlargura = 240\naltura = 320\n");
    ASSERT_EQ(SCOPEPPOPENSECURE(1, "1"), 0);
    // The folder is passed with its trailing slash; the journal shows it joined to the file name
    // as the full path of the image.
    SCOPEEXIBEQRCODEPP("QRCode.png", dir.path() + "/", 49);
    EXPECT_TRUE(noDiario("ScopePPMMFileLoad(rec) -> 0 => \"QRCODE00\" tipo=49 \"" + png + "\", 200x200"));
    EXPECT_TRUE(noDiario("ScopePPMMDisplayImage(\"QRCODE00\") -> 0"));
    // Removal uses the same name, QRCODE00, under which the image was loaded and displayed.
    EXPECT_EQ(SCOPEREMOVEQRCODEPP(), 0);
    EXPECT_TRUE(noDiario("ScopePPMMFileDelete(\"QRCODE00\") -> 0"));
    EXPECT_TRUE(violacoes().empty()) << diario();
}

}  // namespace
}  // namespace kel::teste
