// The simulated library's PIN pad: the data capture and its input description, the
// permanent message, the presence test; and what the journal never shows.
#include "ApoioSimulador.h"

namespace kel::teste {
namespace {

using PinPad = SimuladorSitef;

// Runs the function to its end and keeps the text of the last field 670 delivered by command 0
// while the function was running. The result is empty when none came. The continuation is taken by
// reference so the caller can still read its final result.
std::string documentoCapturado(Continuacao& k) {
    std::string doc;
    for (const auto& c : k.ateOFim())
        if (c.resultado == 10000 && c.comando == 0 && c.campo == 670) doc = c.texto;
    return doc;
}

// The description holds 54 characters: 6 digits giving 01 and the size twice, a prompt padded to
// 32, and 16 for "Confirme:" with its blanks. Sizes 11 and 14 each bring back a document of
// exactly that many digits, and the journal records just the lengths of key and identifier.
TEST_F(PinPad, CapturaDaUmDocumentoValidoDoTamanhoPedido) {
    const std::pair<int, std::string> casos[] = {{11, "52998224725"}, {14, "11222333000181"}};
    for (const auto& [n, doc] : casos) {
        SCOPED_TRACE(n);
        cenario("");
        configura();
        EXPECT_EQ(SITEF_OBTEMDADOPINPADEX(kChave, kIdentificador, descricaoCaptura(n)), 10000);
        Continuacao k;
        EXPECT_EQ(documentoCapturado(k), doc);
        EXPECT_EQ(k.ultimo, RetornoSitef(0));
        EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
        // neither the key nor the identifier is ever journalled
        EXPECT_FALSE(sim.noDiario(kChave.substr(0, 40)));
        EXPECT_FALSE(sim.noDiario(kIdentificador));
        EXPECT_TRUE(sim.noDiario("ObtemDadoPinPadEx(chave ok(280), identificador ok(18), \"" + descricaoCaptura(n) +
                                 "\") -> 10000"))
            << sim.diario();
    }
}

// Each malformed row spoils one argument and keeps the rest valid. The bad key is still 280
// characters long, the short description has 53 of its 54, and the one without Confirme is padded
// back to 54. These answer -20 with a violation; the two refusals set by the scenario, -41 and
// -43, are ordinary answers and journal none.
TEST_F(PinPad, CapturaRecusaOQueOLivroNaoAceita) {
    struct Caso {
        const char* nome;
        std::string chave, identificador, descricao;
        std::string cenario;
        int32_t resultado;
        bool violacao;
    };
    const std::string d11 = descricaoCaptura(11);
    const Caso casos[] = {
        {"sem chave", "", kIdentificador, d11, "", -20, true},
        {"chave que não é Base64", std::string(279, 'A') + "!", kIdentificador, d11, "", -20, true},
        {"identificador sem pontuação", kChave, "12345678000195", d11, "", -20, true},
        {"descrição curta", kChave, kIdentificador, d11.substr(0, 53), "", -20, true},
        {"tamanhos diferentes", kChave, kIdentificador, "011114" + d11.substr(6), "", -20, true},
        {"tamanho de doze", kChave, kIdentificador, "011212" + d11.substr(6), "", -20, true},
        {"sem Confirme", kChave, kIdentificador, d11.substr(0, 38) + std::string(16, ' '), "", -20, true},
        {"identificador de outra software house", kChave, kIdentificador, d11,
         "[pinpad]\nidentificador = 11.111.111/0001-11\n", -41, false},
        {"recusada pelo cenário", kChave, kIdentificador, d11, "[funcao]\ninicio = captura\ncodigoInicio = -43\n", -43,
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        cenario(c.cenario);
        configura();
        EXPECT_EQ(SITEF_OBTEMDADOPINPADEX(c.chave, c.identificador, c.descricao), c.resultado);
        EXPECT_EQ(sim.violacoes().size(), c.violacao ? 1u : 0u) << sim.diario();
        if (!c.chave.empty()) {
            EXPECT_FALSE(sim.noDiario(c.chave.substr(0, 40)));
        }
    }
    // Loading a scenario forgets the configuration, so a capture attempted now is refused with -1
    // and counted as a violation, even though its arguments are good.
    cenario("");
    EXPECT_EQ(SITEF_OBTEMDADOPINPADEX(kChave, kIdentificador, d11), -1);  // not configured
    EXPECT_EQ(sim.violacoes().size(), 1u);
}

// A card number keeps its first six and last four digits in the journal, while expiry and security
// code leave just their length, as in ***(4). The plain values are searched for in the whole
// journal, not just in the reply's place.
TEST_F(PinPad, DadosDoCartaoMascaradosNoDiario) {
    cenario(R"(
[funcao]
passo = 30 campo=512 min=13 max=19
passo = 30 campo=513 min=4 max=4
passo = 30 campo=514 min=3 max=4
passo = 1
)");
    configura();
    ASSERT_EQ(venda(), 10000);
    Continuacao k;
    k.branco();
    // The false sends the reply without padding: 16 digits and two braces make the 18 bytes
    // expected in the journal below, and the five-digit code makes 7.
    k.responde("4111111111111111", false);
    k.responde("1230");
    EXPECT_EQ(k.responde("00123", false).comando, 1);
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
    const std::string d = sim.diario();
    EXPECT_EQ(d.find("4111111111111111"), std::string::npos);
    EXPECT_EQ(d.find("1230"), std::string::npos);
    EXPECT_EQ(d.find("00123"), std::string::npos);
    EXPECT_NE(d.find(R"(ContinuaFuncaoSiTefInterativoA(18 bytes, resposta="411111******1111", "000018", "      "))"),
              std::string::npos)
        << d;
    EXPECT_NE(d.find(R"x(resposta="***(4)")x"), std::string::npos);
    EXPECT_NE(d.find(R"x(ContinuaFuncaoSiTefInterativoA(7 bytes, resposta="***(5)", "000007", "      "))x"),
              std::string::npos);
}

TEST_F(PinPad, MensagemPermanenteEmChaves) {
    std::string res(6, ' ');
    // before any configuration: the start and the idle timer write it so
    EXPECT_EQ(SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(res, "{}"), 0);
    // The explicit length is needed because the text contains a terminator. The call writes "0"
    // and its terminator at the start of the six-character buffer and leaves the four blanks after
    // them.
    EXPECT_EQ(res, std::string("0\0    ", 6));
    res.assign(6, ' ');
    EXPECT_EQ(SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(res, "{ SEJA BEM VINDO }"), 0);
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
    EXPECT_TRUE(sim.noDiario(R"(EscreveMensagemPermanentePinPadA("      ", "{ SEJA BEM VINDO }") -> 0)")) << sim.diario();
    // The buffer is both input and output, so it goes back to six blanks before each call.
    res.assign(6, ' ');
    SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(res, "SEM CHAVES");
    ASSERT_EQ(sim.violacoes().size(), 1u);
    EXPECT_NE(sim.violacoes()[0].find("mensagem sem chaves"), std::string::npos);
    res.assign(6, ' ');
    // The 35 characters include the two braces, so the journal counts a message of 33.
    std::string longa(35, 'M');
    longa.front() = '{';
    longa.back() = '}';
    SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(res, longa);
    EXPECT_TRUE(sim.noDiario("# MENSAGEM de 33 caracteres no PIN pad"));
}

// The scenario's presente list is consumed one answer per call and then gives way to clisitef.ini:
// 1 0 1 with port NENHUM answers 1, 0, 1 and then 0. A missing ini file still answers 1, and
// conectado = nao answers 0 even with an automatic port.
TEST_F(PinPad, PresencaDoCenarioOuDoClisitefIni) {
    struct Caso {
        const char* nome;
        std::string ini, cenario;
        std::vector<int32_t> respostas;
    };
    const std::string com = "[PinPadCompartilhado]\r\nPorta=AUTO_USB\r\n";
    const std::string sem = "[PinPadCompartilhado]\r\nPorta=NENHUM\r\n";
    const Caso casos[] = {
        {"porta automática", com, "", {1, 1}},
        {"sem PIN pad", sem, "", {0, 0}},
        {"sem clisitef.ini", "", "", {1}},
        {"o cenário primeiro", sem, "[pinpad]\npresente = 1 0 1\n", {1, 0, 1, 0}},
        {"desconectado", com, "[pinpad]\nconectado = nao\n", {0, 0}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.ini.empty()) std::filesystem::remove(dir / "clisitef.ini");
        else escreve(dir / "clisitef.ini", c.ini);
        cenario(c.cenario);
        std::vector<int32_t> r;
        // The fallback of -99 is none of the expected answers, so a call that returns no value
        // shows up as a difference.
        for (std::size_t i = 0; i < c.respostas.size(); ++i) r.push_back(SITEF_VERIFICAPRESENCAPINPAD().value_or(-99));
        EXPECT_EQ(r, c.respostas);
    }
}

}  // namespace
}  // namespace kel::teste
