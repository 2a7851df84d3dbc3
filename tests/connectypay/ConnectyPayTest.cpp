// The ConnectyPay feed against its loopback stand-in, over real libcurl and the real sales
// table: the sale and reversal records as the service decodes them, the failures and what
// they leave behind, the trace, the period resend, and the report of a recorded sale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "ConnectyPayFixture.h"
#include "fakes/ServidorHttp.h"
#include "src/common/Texto.h"
#include "src/pdv/TabelaControlPdv.h"
#include "src/pdv/VendaPdv.h"
#include "src/web/ConnectyPay.h"

namespace kel::teste {
namespace {

// A sale that can't be sent must put up a box with this text and also return false. A failed
// reversal goes to the error log alone, so the Estorno cases expect no box.
constexpr const char* kFalhaVenda = "Não foi possível enviar venda para o Connecty Pay!";

using Registro = ConnectyPayFixture;
using Envio = ConnectyPayFixture;
using Estorno = ConnectyPayFixture;
using Reenvio = ConnectyPayFixture;
using VendaGravada = ConnectyPayFixture;

// One sale posted through the real client and compared byte for byte, so member order, spacing and
// padding all count. The inputs show the conversions: "1234" in cents becomes 12.34, NSU "000987"
// loses its leading zeros, and type C with 3 instalments becomes CREDITO PARCELADO.
TEST_F(Registro, VendaTemOsQuatorzeMembrosEmOrdemNoEnvelopeCompacto) {
    EXPECT_TRUE(CONNECTYPAY_ENVIATRANSACAO(venda(), "1234", "654321"));
    semRecusas();
    const auto v = cp.recebidos();
    ASSERT_EQ(v.size(), 1u);
    // The serial is configured 30 wide, so its 10 characters go out followed by 20 blanks.
    // Coditerm is the first six characters of that same serial.
    EXPECT_EQ(v[0].json,
              "{\"Estabelecimento\":\"LOJA DO ZE\",\"Version\":\"040224\",\"Nrserpos\":\"SER1234567" +
                  std::string(20, ' ') +
                  "\",\"Valorpgto\":\"12.34\",\"Respag\":\"APROVADO\",\"Bincartao\":\"545454\","
                  "\"Tipotrans\":\"CREDITO PARCELADO\",\"Nsuaut\":\"987\",\"Codaut\":\"654321\","
                  "\"Nomeinst\":\"MASTERCARD\",\"Bandeira\":\"MASTERCARD\",\"Qtdparc\":\"3\","
                  "\"Codsitef\":\"295999\",\"Coditerm\":\"SER123\"}");
    EXPECT_TRUE(erros().empty());
    EXPECT_TRUE(alertas->caixas.empty());
}

// Runs the sale through a table of card type, instalments, NSU and amount. An empty type goes as a
// debit. A debit with 2 instalments is named DEBITO PARCELADO and still reports Qtdparc 0, while a
// credit sends its instalment text as received: "03" stays "03" and an empty text stays empty.
TEST_F(Registro, CamposDaVendaConformeCartaoEParcelas) {
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* parcelas;
        // Sent without leading zeros, but a text of nothing but zeros keeps one: "000000" gives
        // "0". It has to be handled as text, since the 20-digit case would lose digits as a
        // double.
        const char* nsu;
        // The amount in cents as text: "5" gives 0.05 and an empty text gives 0.00. A number too
        // large stops at the largest signed 64-bit count of cents, 9223372036854775807, which
        // reads as 92233720368547758.07.
        const char* centavos;
        const char* tipotrans;
        const char* qtdparc;
        const char* nsuaut;
        const char* valorpgto;
    } casos[] = {
        {"credito a vista", "C", "1", "1", "1000", "CREDITO A VISTA", "1", "1", "10.00"},
        {"credito parcelado com zero", "C", "03", "000987", "1234", "CREDITO PARCELADO", "03", "987", "12.34"},
        {"debito", "D", "0", "55", "5", "DEBITO A VISTA", "0", "55", "0.05"},
        {"debito com parcelas", "D", "2", "7", "100", "DEBITO PARCELADO", "0", "7", "1.00"},
        {"carteira sem tipo", "", "0", "0306143015", "250", "DEBITO A VISTA", "0", "306143015", "2.50"},
        {"nsu de zeros e valor vazio", "C", "", "000000", "", "CREDITO A VISTA", "", "0", "0.00"},
        // past what a double holds exactly
        {"nsu longo", "C", "1", "00012345678901234567890", "99999999", "CREDITO A VISTA", "1",
         "12345678901234567890", "999999.99"},
        // hostile texts from the POS: no overflow, a well-formed amount all the same
        {"valor e parcelas enormes", "C", "99999999999999999999999", "1", "1234567890123456789012345",
         "CREDITO PARCELADO", "99999999999999999999999", "1", "92233720368547758.07"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from a new copy of the sale, so the fields set here don't carry over to
        // the next one.
        RetornoTransacao r = venda();
        retorno::setTexto(r, retorno::TipoCartao, c.tipo);
        retorno::setTexto(r, retorno::Parcelas, c.parcelas);
        retorno::setTexto(r, retorno::NSU, c.nsu);
        const std::size_t antes = cp.recebidos().size();
        EXPECT_TRUE(CONNECTYPAY_ENVIATRANSACAO(r, c.centavos, "654321"));
        const auto v = cp.recebidos();
        ASSERT_EQ(v.size(), antes + 1);
        EXPECT_EQ(v.back().valor("Tipotrans"), c.tipotrans);
        EXPECT_EQ(v.back().valor("Qtdparc"), c.qtdparc);
        EXPECT_EQ(v.back().valor("Nsuaut"), c.nsuaut);
        EXPECT_EQ(v.back().valor("Valorpgto"), c.valorpgto);
    }
    semRecusas();
}

// Shows where the shop name and the terminal number come from. The scope.ini section is the
// company and branch joined, 0001 and 001 giving [0001001], so branch 002 finds no section and the
// sale still goes, with an empty Estabelecimento.
TEST_F(Registro, EstabelecimentoESerieDaConfiguracao) {
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        std::string estabelecimento, nrserpos, coditerm;
    } casos[] = {
        {"secao da empresa e filial", [] {}, "LOJA DO ZE", "SER1234567" + std::string(20, ' '), "SER123"},
        {"sem scope.ini", [this] { std::filesystem::remove(dir / "scope.ini"); }, "",
         "SER1234567" + std::string(20, ' '), "SER123"},
        {"outra filial",
         [this] { configura("CNXSRV", "Filial", config::formaTexto("002", 4)); }, "",
         "SER1234567" + std::string(20, ' '), "SER123"},
        // the encoder drops apostrophes; the peer gets the accented letters in UTF-8
        {"apostrofo e acento",
         [this] { escreve(dir / "scope.ini", "[0001001]\r\nSoftDescriptor=PÃO D'OURO\r\n"); },
         "PÃO DOURO", "SER1234567" + std::string(20, ' '), "SER123"},
        {"serie vazia", [] { config::grava("CNXSRV", "NumeroSeriePOS", ""); }, "LOJA DO ZE", "", ""},
        {"serie curta", [this] { configura("CNXSRV", "NumeroSeriePOS", "AB"); }, "LOJA DO ZE", "AB",
         "AB"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // This must come before prepara: it restores the settings and scope.ini that the previous
        // case changed, and would undo this case's own change if it ran later.
        loja();
        const std::size_t antes = cp.recebidos().size();
        c.prepara();
        EXPECT_TRUE(CONNECTYPAY_ENVIATRANSACAO(venda(), "1234", "654321"));
        const auto v = cp.recebidos();
        ASSERT_EQ(v.size(), antes + 1);
        std::map<std::string, std::string> m;
        for (const auto& [n, val] : v.back().campos) m[n] = val;
        // The "?" tells a member that is missing from one that is present and empty, since several
        // cases expect an empty value. The same holds for the two checks below.
        EXPECT_EQ(m.count("Estabelecimento") ? m.at("Estabelecimento") : "?", cp1252ParaUtf8(c.estabelecimento));
        EXPECT_EQ(m.count("Nrserpos") ? m.at("Nrserpos") : "?", c.nrserpos);
        EXPECT_EQ(m.count("Coditerm") ? m.at("Coditerm") : "?", c.coditerm);
    }
    semRecusas();
}

// A serial that is absent is not the same as one stored empty: absent gives ten blanks and a
// Coditerm of six blanks, while the stored empty text in the table above gives two empty members.
TEST_F(Registro, SerieAusenteSaoDezBrancos) {
    config::reinicia();
    std::filesystem::remove(dir / "configuraTEF.ini");
    // Company and branch are written back but the serial is not. UsaConnectyPay stays out too, and
    // the sale is still posted: the send itself doesn't depend on that setting, so the caller has
    // to check it.
    configura("CNXSRV", "Empresa", config::formaTexto("0001", 8));
    configura("CNXSRV", "Filial", config::formaTexto("001", 4));
    EXPECT_TRUE(CONNECTYPAY_ENVIATRANSACAO(venda(), "1234", "654321"));
    const auto m = unico();
    EXPECT_EQ(m.count("Nrserpos") ? m.at("Nrserpos") : "?", std::string(10, ' '));
    EXPECT_EQ(m.count("Coditerm") ? m.at("Coditerm") : "?", std::string(6, ' '));
}

TEST_F(Envio, FalhasVaoParaOLogComAvisoEFalso) {
    // Declared before the table because the last case holds a reference to it; it has to live
    // until the loop ends.
    fakes::ServidorMudo mudo;
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        bool aceita;
        std::string erro;  // the log text; "" when nothing is logged
        std::size_t tentativas;
    } casos[] = {
        {"200 aceita", [] {}, true, "", 1},
        {"201 aceita", [this] { cp.respondeStatus(201); }, true, "", 1},
        {"202 nao aceita", [this] { cp.respondeStatus(202); }, false, "Erro desconhecido (0) - HTTP 202", 1},
        {"500 com o status", [this] { cp.respondeStatus(500); }, false, "Erro desconhecido (0) - HTTP 500", 1},
        {"fora do ar", [this] { cp.derruba(); }, false, "Falha na conex\x84o", 0},
        {"sem endereco configurado", [] { instalacao::define("ConnectyPayUrl", ""); }, false,
         "Endereço do Connecty Pay não configurado (instalacao.ini, ConnectyPayUrl)", 0},
        // the whole transfer is bounded: a peer that takes longer is given up
        {"lento demais",
         [this] {
             instalacao::define("HttpTempoLimite", "1");
             cp.demora(5000);
         },
         false, "Timeout atingido", 1},
        {"aceita e nunca responde",
         [&mudo] {
             instalacao::define("HttpTempoLimite", "1");
             instalacao::define("ConnectyPayUrl", mudo.url() + "/rest/");
         },
         false, "Timeout atingido", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts back the address, the time limit and the status, and deletes the error log. Without
        // it the one-second limit of one case would apply to the next, and erros() would hold more
        // than one line.
        loja();
        const std::size_t antes = cp.tentativas();
        c.prepara();
        // An answer is queued only where a box is due. The accepted cases queue none and must
        // leave the list of boxes empty.
        if (!c.aceita) alertas->respostas.push_back(0);
        EXPECT_EQ(CONNECTYPAY_ENVIATRANSACAO(venda(), "1234", "654321"), c.aceita);
        EXPECT_EQ(erros(), c.erro.empty() ? "" : linhaErro(c.erro));
        // An ASSERT, since the lines below read the first box and would go out of range if there
        // were none.
        ASSERT_EQ(alertas->caixas.size(), c.aceita ? 0u : 1u);
        if (!c.aceita) {
            EXPECT_EQ(alertas->caixas[0].texto, kFalhaVenda);
            EXPECT_EQ(alertas->caixas[0].icone, Icone::Exclamacao);
        }
        EXPECT_EQ(cp.tentativas() - antes, c.tentativas);
    }
    semRecusas();
}

// Two sales on the same day share one trace file, named by the fixed clock's date and placed in
// the current folder, which the fixture makes the program folder. The file must keep its earlier
// text, show both request lines and leave out the body.
TEST_F(Envio, TraceDoDiaNaPastaAtualSemOCorpo) {
    const std::string trace = dir / "http_connectypay06-03-2024.log";
    escreve(trace, "anterior\n");
    EXPECT_TRUE(CONNECTYPAY_ENVIATRANSACAO(venda(), "1234", "654321"));
    EXPECT_TRUE(CONNECTYPAY_ENVIATRANSACAO(venda(), "4321", "654321"));
    const std::string t = le(trace);
    EXPECT_EQ(t.rfind("anterior\n", 0), 0u) << "a posting appends to the day's trace";
    std::size_t posts = 0;
    // The ++p steps past the start of the match just found; without it the search would find the
    // same request line for ever.
    for (std::size_t p = 0; (p = t.find("POST /rest/WSTransationPOS HTTP/1.1", p)) != std::string::npos; ++p) ++posts;
    EXPECT_EQ(posts, 2u) << t;
    EXPECT_NE(t.find("20240306 14:30:15   "), std::string::npos) << t;
    EXPECT_NE(t.find("Content-Type: application/json"), std::string::npos) << t;
    EXPECT_EQ(t.find("DEBCRED"), std::string::npos) << "the body stays out of the trace";
    // every posting let go of its trace file
    std::size_t abertos = 0;
    // On Linux this folder has one symbolic link per open descriptor, so a link to the trace would
    // mean a posting left it open. The error_code form gives an empty path, which matches nothing,
    // instead of throwing when a link can't be read.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec).string() == trace) ++abertos;
    }
    EXPECT_EQ(abertos, 0u);
}

TEST_F(Estorno, RegistroDaLinhaComOsCamposComoGuardados) {
    struct Caso {
        const char* nome;
        LinhaControl linha;
        const char* qtdparc;
        const char* valorpgto;
    } casos[] = {
        {"credito em tres", {.valor = 12.34, .bandeira = "MASTERCARD", .tipo = "C", .parcelas = 3, .nsu = 987,
                             .bin = "545454", .codaut = "654321"}, "03", "12.34"},
        {"debito", {.controle = "C2", .valor = 0.29, .tipo = "D", .parcelas = 0, .nsu = 987}, "0", "0.29"},
        {"carteira", {.controle = "C3", .valor = 100.1, .bandeira = "PIX", .tipo = " ", .parcelas = 0, .nsu = 987},
         "00", "100.10"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rows stay in the table from case to case, so each case has its own control number (C1,
        // C2, C3) and the lookup can't land on an earlier row.
        poe(c.linha);
        const std::size_t antes = cp.recebidos().size();
        ESTORNATRANSACAOCONNECTYPAY(c.linha.controle);
        const auto v = cp.recebidos();
        ASSERT_EQ(v.size(), antes + 1);
        const auto& r = v.back();
        EXPECT_EQ(r.nomes(), fakes::camposVendaConnectyPay());
        EXPECT_EQ(r.valor("Tipotrans"), "ESTORNO");
        EXPECT_EQ(r.valor("Respag"), "APROVADO");
        EXPECT_EQ(r.valor("Qtdparc"), c.qtdparc);
        EXPECT_EQ(r.valor("Valorpgto"), c.valorpgto);
        EXPECT_EQ(r.valor("Nsuaut"), "987");
        // Texts from the table go out padded to their column widths, 10, 15 and 20 here, whereas a
        // sale straight from the card back-end sends them unpadded.
        EXPECT_EQ(r.valor("Bincartao"), PadR(c.linha.bin, 10));
        EXPECT_EQ(r.valor("Codaut"), PadR(c.linha.codaut, 15));
        EXPECT_EQ(r.valor("Nomeinst"), PadR(c.linha.bandeira, 20));
        EXPECT_EQ(r.valor("Bandeira"), PadR(c.linha.bandeira, 20));
        EXPECT_EQ(r.valor("Estabelecimento"), "LOJA DO ZE");
    }
    semRecusas();
    EXPECT_TRUE(erros().empty());
}

// The reversal has to search the table its caller may be in the middle of using, so the index
// order and the current record must be as before, whether or not the number is found. An unknown
// number sends nothing and leaves one line in the log.
TEST_F(Estorno, TabelaVoltaAOrdemELinhaDeAntes) {
    poe({.controle = "C12"});
    poe({.controle = "C2", .codaut = "999"});
    poe({.controle = "C3", .codaut = "111"});
    struct Caso {
        const char* nome;
        const char* controle;
        bool achou;
    } casos[] = {
        {"achado", "C2", true},
        {"inexistente", "C9", false},
        // a number that only begins another one is not that one
        {"prefixo de outro", "C1", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // loja() isn't called in this loop, so the log is removed here; otherwise the line from
        // "C9" would still be there when "C1" is checked.
        std::filesystem::remove(dir / "ErroConnectyPay.log");
        // Order 3 and record 3 are the position to be given back. Record 3 is "C3", a row that no
        // case asks for, so a position left on the row found would show.
        control().setOrdem(3);
        control().vaiPara(3);
        const std::size_t antes = cp.tentativas();
        ESTORNATRANSACAOCONNECTYPAY(c.controle);
        EXPECT_EQ(control().ordem(), 3);
        EXPECT_EQ(control().recno(), 3u);
        EXPECT_EQ(cp.tentativas(), antes + (c.achou ? 1 : 0));
        EXPECT_EQ(erros(), c.achou ? "" : linhaErro("Numero de Controle nao encontrado."));
        if (c.achou) {
            // Code 999 belongs to record 2. Had the reversal used the current row, record 3, it
            // would have sent 111.
            EXPECT_EQ(cp.recebidos().back().valor("Codaut"), PadR("999", 15));
        }
    }
    semRecusas();
}

// The same failures as for a sale, but with no box and so no answer queued. The row written first
// stays through loja(), so both cases reverse the same "C1".
TEST_F(Estorno, FalhaSoNoLogSemAviso) {
    poe({});
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        std::string erro;
    } casos[] = {
        {"500", [this] { cp.respondeStatus(500); }, "Erro desconhecido (0) - HTTP 500"},
        {"fora do ar", [this] { cp.derruba(); }, "Falha na conex\x84o"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        loja();
        c.prepara();
        ESTORNATRANSACAOCONNECTYPAY("C1");
        EXPECT_EQ(erros(), linhaErro(c.erro));
        EXPECT_TRUE(alertas->caixas.empty());
    }
}

// Rows are written out of date order on purpose. The period takes in both its end days, so 6 to 7
// March leaves out the 5th and the 8th, and JAFOI is skipped as already marked. The rest go as
// PARCELADA (6th, 11:00), DESFEITA (7th, 08:00) and CANCELADA (7th, 09:00), which gives NSUs 22,
// 33 and 11.
TEST_F(Reenvio, SoAsLinhasNaoEnviadasDoPeriodoEmOrdemDeDataEHora) {
    poe({.data = {2024, 3, 5}, .controle = "ANTES"});
    poe({.data = {2024, 3, 7}, .hora = "090000", .controle = "CANCELADA", .valor = 1.15, .tipo = "D",
         .parcelas = 0, .nsu = 11, .status = "C"});
    poe({.data = {2024, 3, 6}, .hora = "120000", .controle = "JAFOI", .connecty = "S"});
    poe({.data = {2024, 3, 6}, .hora = "110000", .controle = "PARCELADA", .valor = 300, .parcelas = 3,
         .nsu = 22, .codaut = "400001"});
    poe({.data = {2024, 3, 8}, .controle = "DEPOIS"});
    poe({.data = {2024, 3, 7}, .hora = "080000", .controle = "DESFEITA", .valor = 0.29, .bandeira = "ELO",
         .nsu = 33, .status = "D"});
    int n = 0;
    CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO({2024, 3, 6}, {2024, 3, 7}, n);
    EXPECT_EQ(n, 3);
    // Marks in record order, not sending order: records 2, 4 and 6 were sent now, record 3 had its
    // S before, and 1 and 5 lie outside the period.
    EXPECT_EQ(marcas(), " SSS S");
    const auto v = cp.recebidos();
    ASSERT_EQ(v.size(), 3u);
    // rows go as sales whatever their status, with their fields as stored
    EXPECT_EQ(v[0].valor("Nsuaut"), "22");
    EXPECT_EQ(v[0].valor("Tipotrans"), "CREDITO PARCELADO");
    // "3", not the "03" a reversal of such a row would carry: a resent row follows the rules of a
    // sale.
    EXPECT_EQ(v[0].valor("Qtdparc"), "3");
    EXPECT_EQ(v[0].valor("Valorpgto"), "300.00");
    EXPECT_EQ(v[0].valor("Codaut"), PadR("400001", 15));
    EXPECT_EQ(v[0].valor("Bincartao"), PadR("411111", 10));
    EXPECT_EQ(v[0].valor("Bandeira"), PadR("VISA", 20));
    EXPECT_EQ(v[1].valor("Nsuaut"), "33");
    EXPECT_EQ(v[1].valor("Tipotrans"), "CREDITO A VISTA");
    EXPECT_EQ(v[1].valor("Valorpgto"), "0.29");
    EXPECT_EQ(v[2].valor("Nsuaut"), "11");
    EXPECT_EQ(v[2].valor("Tipotrans"), "DEBITO A VISTA");
    EXPECT_EQ(v[2].valor("Qtdparc"), "0");
    // Like 0.29, 1.15 * 100 falls just under a whole number in a double, so the cents must be
    // rounded for 1.15 not to go out as 1.14.
    EXPECT_EQ(v[2].valor("Valorpgto"), "1.15");
    semRecusas();

    // a second resend over the same days has nothing left to send
    n = 0;
    CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO({2024, 3, 6}, {2024, 3, 7}, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cp.tentativas(), 3u);
}

// One failure doesn't stop the run: the second sale is tried as well, and each gives its own box
// and its own log line. Neither row is marked or counted, so the same period picks both up once
// the service accepts again.
TEST_F(Reenvio, FalhaAvisaCadaVendaEDeixaALinhaParaDepois) {
    poe({.controle = "A"});
    poe({.controle = "B"});
    cp.respondeStatus(500);
    alertas->respostas = {0, 0};
    int n = 0;
    CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO({2024, 3, 6}, {2024, 3, 6}, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(alertas->caixas.size(), 2u);
    EXPECT_EQ(marcas(), "  ");
    EXPECT_EQ(erros(), linhaErro("Erro desconhecido (0) - HTTP 500") + linhaErro("Erro desconhecido (0) - HTTP 500"));

    cp.respondeStatus(200);
    CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO({2024, 3, 6}, {2024, 3, 6}, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(marcas(), "SS");
}

TEST_F(Reenvio, LinhaQueOutroTravouFicaParaDepois) {
    poe({.controle = "A"});
    const std::uint32_t b = poe({.controle = "B"});
    poe({.controle = "C"});
    // A second handle on the same file stands for another station, and its lock on row B must hold
    // against the resend. The bare file name works because the fixture makes the program folder
    // the current one.
    auto outro = dbf::Tabela::abre("control.dbf", false);
    ASSERT_TRUE(outro);
    ASSERT_TRUE(outro->trava(b));
    int n = 0;
    CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO({2024, 3, 6}, {2024, 3, 6}, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(marcas(), "S S");
    // Two requests, not three: the locked row was not even posted. Had it been sent without its
    // mark, the next resend would have sent the sale twice.
    EXPECT_EQ(cp.tentativas(), 2u);

    outro->destrava();
    CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO({2024, 3, 6}, {2024, 3, 6}, n);
    // The count is added to what n already holds: n is still 2 from the first run and this one
    // sends a single row. A caller that wants the figure for one run must set n to zero first.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(marcas(), "SSS");
    EXPECT_EQ(cp.recebidos().back().valor("Nsuaut"), "1234");
}

// The first row falls one day before the period and the second is already marked, so no request is
// made and the marks stay as they were.
TEST_F(Reenvio, PeriodoSemPendentesNaoEnviaNada) {
    poe({.data = {2024, 3, 1}});
    poe({.data = {2024, 3, 6}, .connecty = "S"});
    int n = 0;
    CONNECTYPAY_REPROCESSAVENDASPENDENTESPARAPERIODO({2024, 3, 2}, {2024, 3, 6}, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cp.tentativas(), 0u);
    EXPECT_EQ(marcas(), " S");
}

// The sale's row as the request loop writes it, with the feed plugged in as the program
// plugs it in.
class VendaComFeed : public ConnectyPayFixture {
protected:
    // The tables are opened first, then the sale state is reset, and the hooks are set last so
    // that the reset can't undo them. Through these two hooks the code that records a sale learns
    // whether the shop uses the service and posts to it.
    void SetUp() override {
        ConnectyPayFixture::SetUp();
        venda::reinicia();
        ganchosVenda().usaConnectyPay = USACONNECTYPAY;
        ganchosVenda().enviaConnectyPay = CONNECTYPAY_ENVIATRANSACAO;
    }
    void TearDown() override {
        venda::reinicia();
        ConnectyPayFixture::TearDown();
    }
    // The record count in the file's header: the commit point of an append.
    std::uint32_t linhasNoDisco() const {
        // Reads the file itself, not the open table, to see what has really been written. A DBF
        // header keeps the record count in bytes 4 to 7, low byte first: 03 01 00 00 is 259. The
        // unsigned char casts keep a byte of 0x80 or more from turning negative.
        const std::string h = le(dir / "control.dbf");
        if (h.size() < 8) return 0;
        return static_cast<unsigned char>(h[4]) | static_cast<unsigned char>(h[5]) << 8 |
               static_cast<unsigned char>(h[6]) << 16 | static_cast<unsigned char>(h[7]) << 24;
    }
};

TEST_F(VendaComFeed, RelatadaDepoisDaLinhaGravadaEMarcada) {
    std::vector<std::uint32_t> noDisco;
    cp.aoReceber([&] { noDisco.push_back(linhasNoDisco()); });
    RetornoTransacao r = venda();
    retorno::setTexto(r, retorno::CodigoAutorizacao, "XXXXXX");
    GRAVAVENDATABELACONTROL(r, "1234", " ");
    EXPECT_EQ(noDisco, std::vector<std::uint32_t>{1});
    EXPECT_EQ(marcas(), "S");
    // the code posted is the one recorded: a new one for the filler
    EXPECT_EQ(unico()["Codaut"], PadR("400001", 15));
    semRecusas();
}

// The row is recorded although the report failed, and its blank mark is what lets a later period
// resend find it.
TEST_F(VendaComFeed, FalhaDeixaALinhaSemMarca) {
    cp.respondeStatus(500);
    alertas->respostas.push_back(0);
    GRAVAVENDATABELACONTROL(venda(), "1234", " ");
    EXPECT_EQ(marcas(), " ");
    EXPECT_EQ(alertas->caixas.size(), 1u);
    EXPECT_EQ(erros(), linhaErro("Erro desconhecido (0) - HTTP 500"));
}

// Values other than S switch the report off: N, a blank and an empty text are tried. The sales are
// still recorded, hence three rows with blank marks and no requests.
TEST_F(VendaComFeed, LojaSemConnectyPayNaoRelata) {
    for (const char* v : {"N", " ", ""}) {
        SCOPED_TRACE(std::string("UsaConnectyPay '") + v + "'");
        configura("CNXSRV", "UsaConnectyPay", v);
        GRAVAVENDATABELACONTROL(venda(), "1234", " ");
    }
    EXPECT_EQ(cp.tentativas(), 0u);
    EXPECT_EQ(marcas(), "   ");
}

}  // namespace
}  // namespace kel::teste
