// The simulated PIN pad through our bindings: opening, display, keys, data capture, information.
#include "ApoioScope.h"

namespace kel::teste {
namespace {

using PinPad = ScopeTeste;

TEST_F(PinPad, AberturaEFechamento) {
    struct Caso {
        const char* cenario;
        const char* porta;
        std::vector<int32_t> codigos;  // successive opens
    };
    const Caso casos[] = {
        {"", "3", {0, 14}},
        {"abrir = 34 34 0", "3", {34, 34, 0, 14}},
        {"conectado = nao", "3", {31, 31}},
        {"exclusivo = sim", "3", {205}},
        {"porta = 4", "3", {31}},
        {"porta = 4", "4", {0}},
        {"", "COM3", {11}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cenario) + " / " + c.porta);
        cenario(std::string("[pinpad]\n") + c.cenario + "\n");
        for (int32_t esperado : c.codigos) EXPECT_EQ(SCOPEPPOPENSECURE(1, c.porta), esperado);
    }
    EXPECT_EQ(violacoes().size(), 1u);  // the "COM3" port
    esperaViolacao("ScopePPOpenSecure: porta \"COM3\"");

    cenario("");
    EXPECT_EQ(SCOPEPPCLOSE("SEJA BEM VINDO"), scope::PP_NAO_ABERTO_PELA_APLICACAO);
    EXPECT_EQ(SCOPEPPDISPLAY("TEXTO"), 15);
    ASSERT_EQ(SCOPEPPOPENSECURE(1, "3"), 0);
    EXPECT_EQ(SCOPEPPDISPLAY("CONFIRMA O CNPJ: 11222333000181  "), 0);  // 33 characters are taken
    EXPECT_EQ(SCOPEPPCLOSE("SEJA BEM VINDO"), 0);
    EXPECT_EQ(SCOPEPPCLOSE("SEJA BEM VINDO"), scope::PP_NAO_ABERTO_PELA_APLICACAO);

    cenario("[pinpad]\nexclusivo = sim\nexibir = 34 210 0\n");
    EXPECT_EQ(SCOPEPPDISPLAY("A"), 34);
    EXPECT_EQ(SCOPEPPDISPLAY("A"), 210);
    EXPECT_EQ(SCOPEPPDISPLAY("A"), 0);  // the library's own PIN pad shows texts
}

TEST_F(PinPad, TeclasEsperamAteOResultado) {
    cenario("[pinpad]\nteclas = 2*ok !212 1*!8 1*ok\n");
    EXPECT_EQ(SCOPEPPSTARTGETKEY(), 15);  // not open
    ASSERT_EQ(SCOPEPPOPENSECURE(1, "3"), 0);
    EXPECT_EQ(SCOPEPPGETKEY(), 10);  // no wait started
    const std::vector<std::vector<int32_t>> esperas = {{1, 1, 0}, {212}, {1, 8, 1, 0}, {0}};
    for (const auto& seq : esperas) {
        ASSERT_EQ(SCOPEPPSTARTGETKEY(), 0);
        for (int32_t c : seq) EXPECT_EQ(SCOPEPPGETKEY(), c);
    }
}

TEST_F(PinPad, CapturaDeDados) {
    cenario("[pinpad]\ndados = 2*11144477735 !212 123\n");
    ASSERT_EQ(SCOPEPPOPENSECURE(1, "3"), 0);
    std::string doc = brancos(11);
    ASSERT_EQ(SCOPEPPSTARTGETDATA(7, 0, 11), 0);
    EXPECT_EQ(SCOPEPPGETDATA(33, doc), 1);
    EXPECT_EQ(SCOPEPPGETDATA(33, doc), 1);
    EXPECT_EQ(SCOPEPPGETDATA(33, doc), 0);
    EXPECT_EQ(doc, "11144477735");

    ASSERT_EQ(SCOPEPPSTARTGETDATA(7, 0, 11), 0);
    EXPECT_EQ(SCOPEPPGETDATA(33, doc), scope::PP_TEMPO_ESGOTADO);
    EXPECT_EQ(SCOPEPPABORT(), 0);

    // A shorter entry leaves the rest of the caller's blanks as they were.
    doc = brancos(11);
    ASSERT_EQ(SCOPEPPSTARTGETDATA(7, 0, 11), 0);
    EXPECT_EQ(SCOPEPPGETDATA(33, doc), 0);
    EXPECT_EQ(doc, std::string("123\0", 4) + brancos(7));

    // Queue used up: a valid document of the asked length.
    std::string cnpj = brancos(14);
    ASSERT_EQ(SCOPEPPSTARTGETDATA(7, 0, 14), 0);
    EXPECT_EQ(SCOPEPPGETDATA(33, cnpj), 0);
    EXPECT_EQ(cnpj, "11222333000181");

    std::string dado = brancos(16);
    ASSERT_EQ(SCOPEPPSTARTGETPIN("INFORME"), 0);
    EXPECT_EQ(SCOPEPPGETPIN(dado), 0);
    EXPECT_EQ(scope::textoDoBuffer(dado), "1234");
    EXPECT_EQ(SCOPEPPGETPIN(dado), 10);
}

// The key, data and PIN starts can fail on an open PIN pad; on a closed one they answer 15
// and leave the scripted failure for later.
TEST_F(PinPad, InicioDeEsperaComFalhaDoCenario) {
    cenario("[pinpad]\niniciarTecla = 34 0\niniciarDados = 40\niniciarSenha = 42 0\n");
    EXPECT_EQ(SCOPEPPSTARTGETDATA(7, 0, 11), 15);
    ASSERT_EQ(SCOPEPPOPENSECURE(1, "3"), 0);
    EXPECT_EQ(SCOPEPPSTARTGETKEY(), 34);
    EXPECT_EQ(SCOPEPPGETKEY(), 10) << "no wait started";
    EXPECT_EQ(SCOPEPPSTARTGETKEY(), 0);
    EXPECT_EQ(SCOPEPPGETKEY(), 0);
    EXPECT_EQ(SCOPEPPSTARTGETDATA(7, 0, 11), 40);
    std::string doc = brancos(11);
    EXPECT_EQ(SCOPEPPGETDATA(33, doc), 10);
    EXPECT_EQ(SCOPEPPSTARTGETDATA(7, 0, 11), 0) << "the list is used up: the normal start";
    EXPECT_EQ(SCOPEPPSTARTGETPIN("INFORME"), 42);
    EXPECT_EQ(SCOPEPPSTARTGETPIN("INFORME"), 0);
}

TEST_F(PinPad, InformacoesDaTelaNasPosicoesQueOSistemaLe) {
    struct Caso {
        const char* cenario;
        char flag;
        const char* dimensoes;
    };
    const Caso casos[] = {
        {"qrcode = sim\nlargura = 240\naltura = 320", '1', "02400320"},
        {"", '0', "01280064"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cenario);
        cenario(std::string("[pinpad]\n") + c.cenario + "\n");
        std::string info = brancos(255);
        EXPECT_EQ(SCOPEPPGETINFOEX(0, 255, info), 15);  // not open
        ASSERT_EQ(SCOPEPPOPENSECURE(1, "3"), 0);
        EXPECT_EQ(SCOPEPPGETINFOEX(0, 255, info), 0);
        ASSERT_EQ(info.size(), 255u);
        EXPECT_EQ(info.find('\0'), std::string::npos);
        EXPECT_EQ(info[101], c.flag);  // position 102
        EXPECT_EQ(info[122], c.flag);  // position 123
        EXPECT_EQ(info.substr(114, 8), c.dimensoes);  // positions 115 to 122
    }
}

TEST_F(PinPad, PortaDoPinPad) {
    std::string buf = brancos(48);
    EXPECT_EQ(SCOPEPPGETCOMPORT(buf), 18);  // the library does not know it
    cenario("[pinpad]\nporta = 4\n");
    EXPECT_EQ(SCOPEPPGETCOMPORT(buf), 0);
    EXPECT_EQ(scope::textoDoBuffer(buf), "4");
}

}  // namespace
}  // namespace kel::teste
