// The POS's data-capture request on a SiTef shop, with the real SiTef capture on the simulated
// library: the answer file for each kind of 006-000, and the captures that end without a
// document, which are answered cancelled and never concluded.
#include <filesystem>
#include <optional>
#include <string>

#include "AmbienteCaptura.h"
#include "src/pdv/CapturaPdv.h"
#include "src/sitef/CapturaSitef.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

// Sends a CDP request through CAPTURADADOSPINPAD and checks the text of the answer file it leaves.
// Each case first loads a scenario with prepara, then calls pede, which clears the old answer,
// builds the request and reads the new file back. Both Scope hooks fail the test when called, so
// only the SiTef capture can supply a document. The simulated library's call log tells whether a
// capture ran at all.
class CdpSitef : public AmbienteCaptura {
protected:
    void SetUp() override {
        AmbienteCaptura::SetUp();
        criaPastasPdv();
        GanchosCaptura g;
        g.cpfCnpjSitef = SITEF_OBTEMCPFOUCNPJNOPINPAD;
        g.cpfCnpjScope = [](std::string&) {
            ADD_FAILURE() << "the Scope capture on a SiTef shop";
            return false;
        };
        g.dadosScope = [](std::string&, const std::string&) {
            ADD_FAILURE() << "the Scope capture on a SiTef shop";
            return false;
        };
        voltas += troca(ganchosCaptura(), g);
    }
    // The answer to a CDP with id 7 and, when given, the kind in 006-000.
    std::string pede(const std::optional<std::string>& tipo) {
        // Without this, a request that wrote nothing would be judged by the previous case's file.
        // Removing a file that isn't there is no error, so the first call passes too.
        std::filesystem::remove(resp() + "/intpos.001");
        Requisicao req;
        req.set("000-000", "CDP");
        req.set("001-000", "7");
        // With no kind the field is left out of the request altogether, which is not the same as
        // sending it empty.
        if (tipo) req.set("006-000", *tipo);
        CAPTURADADOSPINPAD(req);
        return le(resp() + "/intpos.001");
    }
};

// linha006 brings its own line end, so "" drops the 006-000 line whole. An empty dado still leaves
// the line "007-000 = " in place.
std::string cdp(const std::string& linha006, const std::string& dado, const std::string& codigo,
                const std::string& texto) {
    return "000-000 = CDP\r\n001-000 = 7\r\n" + linha006 + "007-000 = " + dado + "\r\n009-000 = " + codigo +
           "\r\n030-000 = " + texto + "\r\n999-999 = 0\r\n";
}

TEST_F(CdpSitef, RespostaPeloTipo) {
    struct Caso {
        std::optional<std::string> tipo;
        std::string resposta;
        std::size_t capturas;
    };
    // The answer echoes the kind in the case it was sent. "x" and "Q" both give code 77 without a
    // capture and differ only in the text.
    const Caso casos[] = {
        {"f", cdp("006-000 = f\r\n", "52998224725", "0", "OPERACAO CONCLUIDA"), 1},
        {"F", cdp("006-000 = F\r\n", "52998224725", "0", "OPERACAO CONCLUIDA"), 1},
        {"J", cdp("006-000 = J\r\n", "11222333000181", "0", "OPERACAO CONCLUIDA"), 1},
        {"x", cdp("006-000 = x\r\n", "", "77", "OPERACAO NAO SUPORTADA PELO TEF"), 0},
        {"Q", cdp("006-000 = Q\r\n", "", "77", "PARAMETRO INVALIDO"), 0},
        {std::nullopt, cdp("", "", "77", "PARAMETRO INVALIDO"), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo.value_or("(none)"));
        prepara("");
        EXPECT_EQ(pede(c.tipo), c.resposta);
        const auto capturas = chamadas("ObtemDadoPinPadEx");
        // Stops the test here on a wrong count, since capturas[0] is read below.
        ASSERT_EQ(capturas.size(), c.capturas) << sim.diario();
        if (c.capturas) {
            EXPECT_NE(capturas[0].find(sitef::descricaoCaptura(c.tipo == "J" ? 14 : 11)), std::string::npos)
                << capturas[0];
        }
    }
}

TEST_F(CdpSitef, CapturaSemDocumentoRespondeCancelada) {
    const std::string casos[] = {
        captura("passo = 3 texto=\"DIGITE NO PINPAD\"\npasso = fim -6\n"),  // the customer cancelled
        captura("", "codigoInicio = -43\n"),                               // refused
        captura("passo = 3 texto=\"DIGITE NO PINPAD\"\n"),                  // ended well, no field 670
    };
    for (const auto& cen : casos) {
        SCOPED_TRACE(cen);
        prepara(cen);
        const Requisicao r = pdv::interpreta(pede("F"));
        EXPECT_EQ(r.get("000-000"), "CDP");
        EXPECT_EQ(r.get("001-000"), "7");
        EXPECT_EQ(r.get("009-000"), "77");
        EXPECT_EQ(r.get("030-000"), "OPERAÇÃO CANCELADA");
        // A cancelled capture has no 007-000 at all, while an unsupported kind answers with an
        // empty one.
        EXPECT_FALSE(r.contains("007-000"));
    }
}

}  // namespace
}  // namespace kel::teste
