// The PIN-pad functions of the Scope back-end against the simulated PIN pad.
#include <functional>

#include "AmbienteScope.h"
#include "src/common/Hash.h"
#include "src/common/Util.h"
#include "src/scope/ScopeRetornos.h"

namespace kel::teste {
namespace {

// Drives the PIN-pad functions against the simulated library and checks each outcome in three
// places: the simulator's journal of calls, the recorded message boxes and the stored settings. A
// test usually describes the PIN pad in a scenario text, connects through conecta, calls the
// function under test and then reads the journal. Journal counts are exact, so a test that acts
// more than once clears the journal in between. Time is the fixture's fake clock, which moves only
// inside waits, so timeouts are exercised without real delay.
class PinPad : public AmbienteScope {
protected:
    // Connected as at start-up, with the journal and the boxes cleared.
    void conecta(const std::string& cen = "") {
        // The scenario comes first because loading it forgets the simulator's earlier state. A
        // failed ASSERT in here leaves only this helper: the calling test is marked as failed but
        // still runs on.
        cenario(cen);
        scope::reiniciaConexao();
        ASSERT_TRUE(ABRECONEXAOSCOPE());
        // Cleared last, so that the calls made by connecting are not counted by the test.
        // Violations they caused are still kept for TearDown.
        limpaDiario();
        caixas->caixas.clear();
    }
    // Gives 0 when the PIN pad was closed and is now open, PP_JA_ABERTO when it was open already,
    // and -2 when the call returns no code at all.
    int32_t reabre() { return ABREPINPAD("3").value_or(-2); }
    bool md5Renovado() {
        // Compares the stored checksum with one computed from the file on disk, so a setting
        // written without renewing the checksum makes this false.
        return TEFCONFINI().Get("configuraTEF.ini", "MD5") == md5ArquivoHex(dir / "configuraTEF.ini");
    }
};

TEST_F(PinPad, TextoDeDescanso) {
    // The display has two lines of 16 columns. LOJA leaves 12 spare columns, 6 on each side; ABC
    // leaves 13, and the odd one goes to the right, 6 and 7. A longer text is cut at 16. With both
    // lines empty the result is a 16-character greeting, not a 32-character text.
    const struct {
        const char* linha1;
        const char* linha2;
        std::string esperado;
    } casos[] = {
        {"", "", " SEJA BEM VINDO "},
        {"LOJA", "", "      LOJA      " + std::string(16, ' ')},
        {"  LOJA  ", "BOAS COMPRAS", "      LOJA        BOAS COMPRAS  "},
        {"", "ABC", std::string(16, ' ') + "      ABC       "},
        {"UMA LINHA COMPRIDA DEMAIS", "", "UMA LINHA COMPRI" + std::string(16, ' ')},
    };
    for (const auto& c : casos) {
        config::grava("PRN", "MensagemPadraoPinPad1", config::formaTexto(c.linha1, 16));
        config::grava("PRN", "MensagemPadraoPinPad2", config::formaTexto(c.linha2, 16));
        EXPECT_EQ(OBTEMMENSAGEMPADRAOPINPAD(), c.esperado) << c.linha1 << "/" << c.linha2;
    }
    // The settings still hold the last case of the table, so the fallback is compared with that
    // text.
    EXPECT_EQ(ULTIMAMENSAGEMPINPAD(), OBTEMMENSAGEMPADRAOPINPAD()) << "nothing shown yet";
}

TEST_F(PinPad, PinPadDaBibliotecaViraExclusivoUmaVez) {
    conecta("[pinpad]\nexclusivo = sim\n");
    EXIBEMENSAGEMNOPINPAD("TEXTO 1");
    EXIBEMENSAGEMNOPINPAD("TEXTO 2");
    // SetUp stored ComPPAberta as N, so the first text finds out from the library that the PIN pad
    // is exclusive, stores S and warns. The second text must not warn again.
    EXPECT_EQ(textosCaixas(),
              std::vector<std::string>{"Pin-Pad configurado para uso exclusivo. Entre em contato com o suporte."});
    EXPECT_TRUE(config::flagS("PRN", "ComPPAberta"));
    EXPECT_TRUE(md5Renovado());
    // An open answered with 205 does not stop the text: it is shown with ScopePPDisplay. Within
    // the same connection the second text still tries the open first, even though the setting is
    // already stored.
    EXPECT_EQ(chamadas(), (std::vector<std::string>{"ScopePPOpenSecure -> 205", "ScopePPDisplay -> 0",
                                                    "ScopePPOpenSecure -> 205", "ScopePPDisplay -> 0"}));
    EXPECT_EQ(conta("ScopePPDisplay(\"TEXTO 2\")"), 1);
    EXPECT_EQ(ULTIMAMENSAGEMPINPAD(), "TEXTO 2");

    // the next connection starts exclusive from the stored setting
    conecta("[pinpad]\nexclusivo = sim\n");
    EXIBEMENSAGEMNOPINPAD();
    EXPECT_TRUE(caixas->caixas.empty());
}

TEST_F(PinPad, RepeticoesAoMostrarTexto) {
    // Code 34 is tried again, up to six displays in all: four failures and a success make 5 calls,
    // six failures end in the alert. Code 210 is also retried. On opening, 14 counts as opened,
    // while 31 fails at once. When not exclusive, the text travels as the argument of
    // ScopePPClose, so a failed open shows nothing.
    const struct {
        const char* cenario;
        bool exclusivo;
        int chamadasPinPad;  // opens, or displays in exclusive mode
        int alerta;          // 0: none, the green icon
        bool fecha;
    } casos[] = {
        {"exclusivo = sim\nexibir = 34 34 34 34 0", true, 5, 0, false},
        {"exclusivo = sim\nexibir = 34 34 34 34 34 34", true, 6, 34, false},
        {"exclusivo = sim\nexibir = 210 0", true, 2, 0, false},
        {"abrir = 34 34 0", false, 3, 0, true},
        {"abrir = 14", false, 1, 0, true},
        {"abrir = 31", false, 1, 31, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cenario);
        // Stored before conecta, since a connection takes its exclusive mode from the setting as
        // it starts.
        config::grava("PRN", "ComPPAberta", c.exclusivo ? "S" : "N");
        conecta(std::string("[pinpad]\n") + c.cenario + "\n");
        // Reset after connecting, so the icon checked below was set by showing the text and not by
        // the connection or the previous case.
        iconeTray = "TudoOff";
        EXIBEMENSAGEMNOPINPAD("OLA");
        EXPECT_EQ(conta(c.exclusivo ? "ScopePPDisplay(" : "ScopePPOpenSecure("), c.chamadasPinPad) << diario();
        EXPECT_EQ(conta("ScopePPClose(\"OLA\")"), c.fecha ? 1 : 0);
        if (c.alerta) {
            ASSERT_EQ(caixas->caixas.size(), 1u);
            EXPECT_EQ(caixas->caixas[0].titulo, "Erro do Scope - código: " + std::to_string(c.alerta));
            EXPECT_EQ(iconeTray, "BancoOk");
        } else {
            EXPECT_TRUE(caixas->caixas.empty());
            EXPECT_EQ(iconeTray, "ScopeOk");
        }
    }
    // the PIN pad not in use: nothing
    conecta();
    // Switched off after conecta, because connecting turns the use of the PIN pad on: SetUp leaves
    // it off, yet the cases above reach the library.
    SETUTILIZAPINPAD(false);
    EXIBEMENSAGEMNOPINPAD("OLA");
    EXPECT_TRUE(linhas().empty());
}

TEST_F(PinPad, CapturaDeCpfECnpj) {
    // In the scenarios, a count before * holds the answer back for that many polls, and !212
    // answers with code 212 in place of data or a key. 52998224724 fails because its last check
    // digit should be 5.
    const struct {
        const char* nome;
        const char* cenario;
        std::size_t tamanho;
        bool resultado;
        std::string documento;
        std::vector<std::string> telas;  // texts put on the PIN pad, in order
    } casos[] = {
        {"CPF", "dados = 2*52998224725\nteclas = ok", 11, true, "52998224725", {"CONFIRMA O CPF: 52998224725     "}},
        // a short second entry is read as itself, never with digits of the first
        {"CPF inválido, curto e válido", "dados = 52998224724 123 52998224725\nteclas = 1000*ok 1000*ok ok", 11, true,
         "52998224725", {"CPF INVALIDO", "CPF INVALIDO", "CONFIRMA O CPF: 52998224725     "}},
        {"CPF não confirmado", "dados = 52998224725 11144477735\nteclas = !212 ok", 11, true, "11144477735",
         {"CONFIRMA O CPF: 52998224725     ", "CONFIRMA O CPF: 11144477735     "}},
        {"CNPJ inválido e depois cancelado", "dados = 11222333000180 !212\nteclas = ok 1000*ok ok", 14, false, "",
         {"INFORME O CNPJ  NA PROXIMA TELA", "CNPJ INVALIDO", "INFORME O CNPJ  NA PROXIMA TELA"}},
        {"CNPJ", "dados = 11222333000181\nteclas = ok ok", 14, true, "11222333000181",
         {"INFORME O CNPJ  NA PROXIMA TELA", "CONFIRMA O CNPJ: 11222333000181  "}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        conecta(std::string("[pinpad]\n") + c.cenario + "\n");
        // The length of the blank string chooses the document: 11 asks for a CPF, 14 for a CNPJ.
        std::string doc(c.tamanho, ' ');
        EXPECT_EQ(PINPAD_CAPTURACPFOUCNPJ(doc), c.resultado);
        if (c.resultado) {
            EXPECT_EQ(doc, c.documento);
        }
        std::vector<std::string> telas;
        // 16 is the length of the call's name with its parenthesis and opening quote, so what
        // remains up to the closing quote is the text shown.
        for (const auto& l : linhas())
            if (l.rfind("ScopePPDisplay(\"", 0) == 0) telas.push_back(l.substr(16, l.find("\") ->") - 16));
        EXPECT_EQ(telas, c.telas) << diario();
        // Each entry read leads to one screen, either invalid or confirm, so the screens other
        // than INFORME count the reads. A cancelled read has no such screen and adds one: the
        // cancelled CNPJ has one invalid screen plus the cancellation, 2 reads.
        EXPECT_EQ(conta("ScopePPStartGetData(7, 0, " + std::to_string(c.tamanho) + ")"),
                  static_cast<int>(std::count_if(c.telas.begin(), c.telas.end(),
                                                 [](const std::string& t) { return t.find("INFORME") == std::string::npos; })) +
                      (c.resultado ? 0 : 1));
        EXPECT_EQ(chamadas().back(), "ScopePPClose -> 0") << "closed at the end";
        EXPECT_TRUE(caixas->caixas.empty());
    }
    // the invalid entries' 3-second waits end on the clock with an abort
    conecta("[pinpad]\ndados = 52998224724 52998224725\nteclas = 1000*ok ok\n");
    std::string doc(11, ' ');
    EXPECT_TRUE(PINPAD_CAPTURACPFOUCNPJ(doc));
    // The only abort belongs to the wait after the invalid entry, whose key would come after 1000
    // polls. The confirmation ends with its own key and needs none.
    EXPECT_EQ(conta("ScopePPAbort()"), 1);
    EXPECT_LT(conta("ScopePPGetKey() -> 1"), 1000);
}

TEST_F(PinPad, CapturaSemPinPadOuDesconectado) {
    conecta("[pinpad]\nconectado = nao\n");
    std::string doc(11, ' ');
    iconeTray = "TudoOff";
    EXPECT_FALSE(PINPAD_CAPTURACPFOUCNPJ(doc));
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].titulo, "Erro do Scope - código: 31");
    EXPECT_EQ(iconeTray, "BancoOk");
    EXPECT_EQ(conta("ScopePPOpenSecure("), 1) << "31 is not tried again";

    conecta();
    // With the PIN pad out of use, both kinds of capture return false before any call reaches the
    // library.
    SETUTILIZAPINPAD(false);
    EXPECT_FALSE(PINPAD_CAPTURACPFOUCNPJ(doc));
    std::string dado(16, ' ');
    EXPECT_FALSE(PINPAD_CAPTURADADOS(dado, "INFORME"));
    EXPECT_TRUE(linhas().empty());
}

// A capture that fails to start its wait on the PIN pad closes it like any other end, so the
// next sale's session opens the PIN pad again.
TEST_F(PinPad, InicioQueFalhaFechaOPinPad) {
    const auto cpf = [] {
        std::string doc(11, ' ');
        return PINPAD_CAPTURACPFOUCNPJ(doc);
    };
    const auto cnpj = [] {
        std::string doc(14, ' ');
        return PINPAD_CAPTURACPFOUCNPJ(doc);
    };
    const auto dados = [] {
        std::string dado(16, ' ');
        return PINPAD_CAPTURADADOS(dado, "INFORME");
    };
    // A key wait that fails to start does not end the capture. After the CNPJ notice the data is
    // requested anyway; at the confirmation it counts as not confirmed, so the number is requested
    // again and the second start fails with 40. Only a failed data start raises an alert; a failed
    // PIN start returns false silently.
    const struct {
        const char* nome;
        const char* cenario;
        std::function<bool()> captura;
        std::vector<std::string> alertas;  // titles
    } casos[] = {
        {"dados do CPF", "iniciarDados = 40", cpf, {"Erro do Scope - código: 40"}},
        {"dados do CNPJ depois do aviso sem tecla", "iniciarTecla = 34\niniciarDados = 40", cnpj,
         {"Erro do Scope - código: 40"}},
        {"confirmação sem tecla, depois dados", "iniciarTecla = 34\niniciarDados = 0 40\ndados = 52998224725", cpf,
         {"Erro do Scope - código: 40"}},
        {"senha", "iniciarSenha = 42", dados, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        conecta(std::string("[pinpad]\n") + c.cenario + "\n");
        EXPECT_FALSE(c.captura());
        std::vector<std::string> titulos;
        for (const auto& cx : caixas->caixas) titulos.push_back(cx.titulo);
        EXPECT_EQ(titulos, c.alertas);
        EXPECT_EQ(chamadas().back(), "ScopePPClose -> 0") << diario();
        limpaDiario();
        caixas->caixas.clear();
        EXPECT_TRUE(ABRESESSAOTEF()) << "the next sale's PIN pad opens";
        // The code 0 is the proof: had the capture left the PIN pad open, this open would have
        // been answered as already open.
        EXPECT_EQ(conta("ScopePPOpenSecure(1, \"3\") -> 0"), 1) << diario();
        EXPECT_TRUE(caixas->caixas.empty());
        FECHASESSAOTEF(0);
    }
}

TEST_F(PinPad, CapturaDeOutrosDados) {
    // The 2* is a delay, not a repetition: the first capture takes ABC123 and the second one meets
    // 212.
    conecta("[pinpad]\ndados = 2*ABC123 !212\n");
    std::string dado(16, ' ');
    EXPECT_TRUE(PINPAD_CAPTURADADOS(dado, "INFORME"));
    // The 16 blanks are replaced by the text alone, without padding.
    EXPECT_EQ(dado, "ABC123");
    EXPECT_EQ(conta("ScopePPStartGetPIN(\"INFORME\")"), 1);
    EXPECT_EQ(chamadas().back(), "ScopePPClose -> 0");

    limpaDiario();
    dado = std::string(16, ' ');
    EXPECT_FALSE(PINPAD_CAPTURADADOS(dado, "INFORME"));
    ASSERT_EQ(caixas->caixas.size(), 1u);
    // Here a 212 raises an alert, whereas the cancelled CNPJ entry in CapturaDeCpfECnpj returns
    // false with no box.
    EXPECT_EQ(caixas->caixas[0].titulo, "Erro do Scope - código: 212");
    EXPECT_EQ(chamadas().back(), "ScopePPClose -> 0");

    // exclusive: the last text goes back on the display instead of a close
    config::grava("PRN", "ComPPAberta", "S");
    conecta("[pinpad]\nexclusivo = sim\ndados = XYZ\n");
    EXIBEMENSAGEMNOPINPAD("ULTIMO");
    limpaDiario();
    dado = std::string(16, ' ');
    EXPECT_TRUE(PINPAD_CAPTURADADOS(dado, "SENHA?"));
    EXPECT_EQ(dado, "XYZ");
    EXPECT_EQ(chamadas().back(), "ScopePPDisplay -> 0");
    EXPECT_EQ(conta("ScopePPDisplay(\"ULTIMO\")"), 1);
    // The connection already holds the PIN pad in exclusive mode, so the capture must not open it
    // again.
    EXPECT_EQ(conta("ScopePPOpenSecure("), 0);
}

TEST_F(PinPad, ConfirmacaoNoPinPad) {
    // Zero seconds means no limit set by the caller, but LIMITE_ESPERA_PINPAD_MS still bounds the
    // wait. Every ending other than the OK key aborts the pending key wait once.
    const struct {
        const char* teclas;
        int segundos;
        bool confirmado;
        int abortos;
    } casos[] = {
        {"ok", 3, true, 0},
        {"1*!4 2*!8 ok", 0, true, 0},  // function and clear keys are ignored
        {"1000*ok", 3, false, 1},       // 3 seconds on the clock
        {"500*ok", 0, true, 0},         // no time limit of its own
        {"!212", 0, false, 1},
        {"100000*ok", 0, false, 1},  // the library never answers: bounded
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        conecta(std::string("[pinpad]\nteclas = ") + c.teclas + "\n");
        ASSERT_EQ(reabre(), 0);
        const auto inicio = agora;
        EXPECT_EQ(CONFIRMAPINPAD("CONFIRMA?", c.segundos), c.confirmado);
        EXPECT_EQ(conta("ScopePPAbort()"), c.abortos);
        // Measured on the fake clock, which advances at least 1 ms per wait; the extra 100 ms
        // leaves room for the last step past the limit.
        EXPECT_LE(agora - inicio, scope::LIMITE_ESPERA_PINPAD_MS + 100);
        FECHAPINPADSCOPE();
    }
}

TEST_F(PinPad, PinPadQueMostraQrCode) {
    // The side is 240 less the reduction: 235 with the default of 5, 230 with 10. The stored
    // reduction stays for the later cases, so the default case has to come first.
    const struct {
        const char* nome;
        const char* cenario;
        const char* reducao;
        bool suporta;
        int lado;
        bool abertoAntes;
        bool ficaAberto;
    } casos[] = {
        {"240 por 320", "qrcode = sim\nlargura = 240\naltura = 320", nullptr, true, 235, false, true},
        {"redução 10", "qrcode = sim\nlargura = 240\naltura = 320", "10", true, 230, false, true},
        // closed again, or the next card sale could not open it
        {"sem figuras", "qrcode = nao", nullptr, false, 0, false, false},
        {"aberto antes, sem figuras", "qrcode = nao", nullptr, false, 0, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.reducao) config::grava("PRN", "TamanhoReducaoQRCode", config::formaNumero(std::atof(c.reducao)));
        conecta(std::string("[pinpad]\n") + c.cenario + "\n");
        if (c.abertoAntes) {
            ASSERT_EQ(reabre(), 0);
        }
        int lado = 0;
        EXPECT_EQ(TEMPINPADQUESUPORTAQRCODE(lado), c.suporta);
        if (c.suporta) {
            EXPECT_EQ(lado, c.lado);
        }
        // Opening again tells which state the check left behind. Either way the PIN pad is open
        // afterwards, so the close below fits every case.
        EXPECT_EQ(reabre(), c.ficaAberto ? scope::PP_JA_ABERTO : 0);
        FECHAPINPADSCOPE();
    }
    // No PIN-pad port configured: nothing to open (the library would get an empty port).
    config::grava("CNXSRV", "PinPad", config::formaTexto(""));
    for (bool conectado : {false, true}) {
        SCOPED_TRACE(conectado ? "connected" : "not connected");
        scope::reiniciaConexao();
        // The simulated PIN pad does show QR codes here, so only the empty port can make the
        // answer false.
        if (conectado) conecta("[pinpad]\nqrcode = sim\n");
        limpaDiario();
        int lado = 0;
        EXPECT_FALSE(TEMPINPADQUESUPORTAQRCODE(lado));
        EXPECT_EQ(conta("ScopePPOpenSecure("), 0) << diario();
    }
    config::grava("CNXSRV", "PinPad", config::formaTexto("COM3"));

    conecta();
    int lado = 0;
    // Each setting has to refuse on its own, so HabilitarTEF goes back to S before StatusTef is
    // changed.
    config::grava("PRN", "HabilitarTEF", "N");
    EXPECT_FALSE(TEMPINPADQUESUPORTAQRCODE(lado));
    config::grava("PRN", "HabilitarTEF", "S");
    config::grava("CNXSRV", "StatusTef", "1");
    EXPECT_FALSE(TEMPINPADQUESUPORTAQRCODE(lado));
    EXPECT_TRUE(linhas().empty());
}

TEST_F(PinPad, PortaAutomatica) {
    // COM10 is kept when the library answers 1, because COM1 is a prefix of the stored name. When
    // probing, the two open codes are used up in port order: COM1 gets 31, COM3 gets 0 and is
    // stored. If every port fails, the setting stays empty.
    const struct {
        const char* nome;
        const char* cenario;
        const char* gravada;
        std::string registro;
        std::vector<std::string> portas;
        std::string digitos;
        std::string gravadaDepois;
    } casos[] = {
        {"a biblioteca acha outra", "porta = 4", "COM3", "", {}, "4", "COM4"},
        {"COM1 começa COM10", "porta = 1", "COM10", "", {}, "10", "COM10"},
        {"pelo registro", "", "COM3", "COM7", {}, "7", "COM7"},
        {"procurando", "abrir = 31 0", "", "", {"COM1", "COM3"}, "3", "COM3"},
        {"nada achado", "abrir = 31 31", "", "", {"COM1", "COM3"}, "", ""},
    };
    configura("PRN", "PortaPPAutomatico", "S");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Only the scenario is loaded, with no connection: the port search has to work before one
        // exists.
        cenario(std::string("[pinpad]\n") + c.cenario + "\n");
        config::grava("CNXSRV", "PinPad", config::formaTexto(c.gravada));
        ganchosPinPadScope().portaPinPadNoRegistro = [r = c.registro] { return r; };
        ganchosPinPadScope().portasSeriais = [p = c.portas] { return p; };
        EXPECT_EQ(OBTEMPORTAPINPAD(), c.digitos);
        EXPECT_EQ(config::texto("CNXSRV", "PinPad"), c.gravadaDepois);
        if (c.gravadaDepois != c.gravada) {
            // stored between double quotes, enciphered, with the checksum renewed
            EXPECT_EQ(GETINIOBJECT().Get("CNXSRV", "PinPad"), CRIPTOGRAFA("\"" + c.gravadaDepois + "\""));
            EXPECT_TRUE(md5Renovado());
        }
        if (c.digitos == "3") {
            EXPECT_EQ(conta("ScopePPClose("), 1) << "the port found by probing is closed again";
        }
    }

    configura("PRN", "PortaPPAutomatico", "N");
    config::grava("CNXSRV", "PinPad", config::formaTexto("COM3"));
    limpaDiario();
    // With the automatic search off, the digits come straight from the stored name, with no call
    // to the library.
    EXPECT_EQ(OBTEMPORTAPINPAD(), "3");
    EXPECT_TRUE(linhas().empty());
}

}  // namespace
}  // namespace kel::teste
