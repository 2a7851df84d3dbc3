// What the SiTef start leans on: the pending record and its status in [DADOS], the
// confirmation, the PIN-pad presence check, the trace, the clisitef.ini writer and the
// bindings when the library is missing.
#include <filesystem>

#include "InicioSitef.h"
#include "src/common/Hash.h"
#include "src/common/Relogio.h"
#include "src/sitef/SitefIni.h"

namespace kel::teste {
namespace {

using Registro = InicioSitef;

// Drives the SiTef start's free functions and checks what they leave behind: keys in [DADOS], the
// journal of the simulated library, the captured alert boxes, the trace file and clisitef.ini. The
// pending record and its status share one life: a coupon number is stored, the status climbs from
// 0, and the confirmation clears both. Other cases cover the PIN-pad check, the trace switch
// shared by the configuration and the ini writer, and calls with no library to load. Configuration
// written in a test is read back by the functions under test, so the order of writes and calls
// matters.
TEST_F(Registro, RegistroPendenteIdaEVolta) {
    EXPECT_EQ(TEF_GETARRAYDADOSVENDATRANSACAO(), (DadosVendaSitef{0, {}, "", 0}));  // missing: "|||"
    // The four fields are joined with "|", the date as dd/mm/yyyy, and reading splits them back
    // into the same values.
    TEF_SETDADOSTRANSACAOSITEF(41, Data{2025, 1, 15}, "143000", 123);
    EXPECT_EQ(dados("DadosTransacaoSITEF"), "41|15/01/2025|143000|123");
    EXPECT_EQ(TEF_GETARRAYDADOSVENDATRANSACAO(), (DadosVendaSitef{41, Data{2025, 1, 15}, "143000", 123}));
    // The time is plain text, so the five characters of "14:35" come back as they went in, without
    // padding to six.
    TEF_SETDADOSTRANSACAOSITEF(7, Data{2025, 12, 31}, "14:35", 0);  // a management function's time
    EXPECT_EQ(TEF_RETORNAARRAYDADOSVENDA(), (DadosVendaSitef{7, Data{2025, 12, 31}, "14:35", 0}));
    // Called without arguments it stores an empty record and does not remove the key. Its time
    // reads back as six blanks, where a missing record gives an empty string, and coupon 0 marks
    // both as nothing pending.
    TEF_SETDADOSTRANSACAOSITEF();
    EXPECT_EQ(dados("DadosTransacaoSITEF"), "0|  /  /    |      |0");
    EXPECT_EQ(TEF_GETARRAYDADOSVENDATRANSACAO(), (DadosVendaSitef{0, {}, "      ", 0}));
    // The hash kept in configuraTEF.ini must match the ini file after these writes, so a write
    // that changes the file has to renew it.
    EXPECT_EQ(TEFCONFINI().Get("configuraTEF.ini", "MD5"), md5ArquivoHex(GETINIOBJECT().arquivo()));
    // on the Scope road there is no SiTef record
    config::grava("CNXSRV", "StatusTef", "0");
    // The result here is no value at all, which callers can tell from the empty record with coupon
    // 0.
    EXPECT_EQ(TEF_RETORNAARRAYDADOSVENDA(), std::nullopt);
}

// A request is taken when it is 0 or exactly one above the present status; otherwise the status
// stays. So 1 -> 2 is written, while 0 -> 2 stays 0, 2 -> 1 stays 2 and 1 -> -1 stays 1.
TEST_F(Registro, StatusSoAvancaUmPassoDeCadaVez) {
    struct Caso {
        int antes, pedido, depois;
    };
    const Caso casos[] = {{0, 1, 1}, {0, 2, 0}, {1, 2, 2}, {1, 1, 1}, {2, 1, 2}, {2, 0, 0}, {1, 0, 0}, {0, 3, 0}, {1, -1, 1}};
    for (const auto& c : casos) {
        // The starting status goes straight into the ini, because the setter would apply the very
        // rule under test.
        config::grava("DADOS", "TEFStatusTransacao", std::to_string(c.antes));
        TEF_SETSTATUSTRANSACAO(c.pedido);
        EXPECT_EQ(TEF_GETSTATUSTRANSACAO(), c.depois) << c.antes << " -> " << c.pedido;
    }
    config::grava("CNXSRV", "StatusTef", "0");
    // Under SiTef a request for 0 is granted from 1, as the table shows, so a status still at 1
    // proves that the other road skips the write.
    config::grava("DADOS", "TEFStatusTransacao", "1");
    TEF_SETSTATUSTRANSACAO(0);
    EXPECT_EQ(TEF_GETSTATUSTRANSACAO(), 1);  // not SiTef: nothing written
}

TEST_F(Registro, ConfirmacaoDoPendenteELimpezaMesmoSemRespostaDaBiblioteca) {
    // coupon 0 (or no record): no library call, nothing written
    TEF_SETDADOSTRANSACAOSITEF();
    // Status 2 serves as a marker: had either of the next two calls cleared the record, it would
    // read 0.
    config::grava("DADOS", "TEFStatusTransacao", "2");
    SITEF_CONFIRMATRANSACAO(true, TEF_GETARRAYDADOSVENDATRANSACAO());
    SITEF_CONFIRMATRANSACAO(true, std::nullopt);
    EXPECT_TRUE(sim.linhas().empty()) << sim.diario();
    EXPECT_EQ(dados("TEFStatusTransacao"), "2");

    // True becomes 1, the coupon goes as text and the date as yyyymmdd, so 5 January 2025 is
    // "20250105". The time passes unchanged, and the last field, 9, does not reach the library.
    SITEF_CONFIRMATRANSACAO(true, DadosVendaSitef{41, Data{2025, 1, 5}, "14:35", 9});
    EXPECT_EQ(sim.linhas(false), std::vector<std::string>{R"(FinalizaTransacaoSiTefInterativo(1, "41", "20250105", "14:35") -> 0)"});
    EXPECT_EQ(dados("TEFStatusTransacao"), "0");
    EXPECT_EQ(dados("DadosTransacaoSITEF"), "0|  /  /    |      |0");

    // a library that cannot be loaded: the alert, and the record is cleared all the same
    instalacao::define("BibliotecaSitef", dir / "nao-existe.so");
    // The confirmation above left coupon 0, which would return before touching the library, so a
    // new pending record is needed to reach the loading error.
    TEF_SETDADOSTRANSACAOSITEF(42, Data{2025, 1, 5}, "101010", 1);
    caixas->caixas.clear();
    SITEF_CONFIRMATRANSACAO(false, TEF_RETORNAARRAYDADOSVENDA());
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Error code: 0 loading CliSiTef32I.dll");
    EXPECT_EQ(dados("DadosTransacaoSITEF"), "0|  /  /    |      |0");
}

TEST_F(Registro, PresencaDoPinPadSoQuandoEmUso) {
    clisitefIni("127.0.0.1", "NENHUM");
    SETUTILIZAPINPAD(false);
    // With the PIN pad out of use the answer is true although the ini names no port, and the
    // library's journal stays empty.
    EXPECT_TRUE(SITEF_VALIDAPRESENCAOPINPAD());
    EXPECT_TRUE(sim.linhas().empty());  // not asked
    SETUTILIZAPINPAD(true);
    EXPECT_FALSE(SITEF_VALIDAPRESENCAOPINPAD());
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Não é possível iniciar uma transação sem a presença do PINPAD! Verifique.");
    EXPECT_EQ(caixas->caixas[0].titulo, "SITEF");
    EXPECT_EQ(caixas->caixas[0].icone, Icone::Informacao);
    // Now that a port is set the check passes, and the box count staying at 1 shows that no second
    // alert came up.
    clisitefIni("127.0.0.1", "AUTO_USB");
    EXPECT_TRUE(SITEF_VALIDAPRESENCAOPINPAD());
    EXPECT_EQ(caixas->caixas.size(), 1u);
    // The flag is set through a free function and not held by this test, so it goes back to the
    // value the test began with.
    SETUTILIZAPINPAD(false);
}

TEST_F(Registro, TraceLigadoPelaConfiguracaoOuPeloGravador) {
    // The fixed clock gives both the file name, LogSITEF_20250115.log, and the line stamp, where
    // 9:05:07 is padded to 09:05:07.
    relogio::setAgora([] { return DataHora{Data{2025, 1, 15}, 9, 5, 7, 0}; });
    const std::string arquivo = dir / "LogSITEF_20250115.log";
    GRAVALOGROTINASITEF("desligado");
    EXPECT_FALSE(existe(arquivo));
    config::grava("PRN", "AtivarLogTrace", "S");
    GRAVALOGROTINASITEF("ainda desligado");  // read once, then kept
    EXPECT_FALSE(existe(arquivo));
    // No value means "not decided yet": the next line logged reads AtivarLogTrace again and now
    // finds the "S".
    sitef::setTrace(std::nullopt);
    GRAVALOGROTINASITEF("linha um");
    // An explicit true or false overrules the configuration, which still holds "S" here.
    sitef::setTrace(false);
    GRAVALOGROTINASITEF("gravador desligou");
    sitef::setTrace(true);
    GRAVALOGROTINASITEF("linha dois");
    relogio::setAgora(nullptr);
    // Of the five lines logged, just the two written while the trace was on are in the file. A
    // line is the stamp, ": ", the text, a tab and CR LF.
    EXPECT_EQ(le(arquivo), "15/01/2025 09:05:07: linha um\t\r\n15/01/2025 09:05:07: linha dois\t\r\n");
}

TEST_F(Registro, GravadorDoClisitefIniMantemOResto) {
    escreve(dir / "clisitef.ini",
            "[Geral]\r\nTransacoesAdicionaisHabilitadas=1\r\nOutra=mantida\r\n[Biblioteca]\r\nChave=do fornecedor\r\n");
    // The address is trimmed before it is written, and the Windows folder is mapped below the test
    // folder's drive_C.
    ATUALIZACLISITEFINI("  10.1.2.3 ", "COM3", true, false, true, "C:\\Kelvoran\\");
    // A key that exists is replaced in its place, unknown keys and sections stay where they were,
    // and missing sections go to the end of the file.
    EXPECT_EQ(le(dir / "clisitef.ini"),
              "[Geral]\r\nTransacoesAdicionaisHabilitadas=7;8;27;29;42;56;57;58\r\nOutra=mantida\r\n"
              "[Biblioteca]\r\nChave=do fornecedor\r\n"
              "[SiTef]\r\nEnderecoIP=10.1.2.3\r\n[PinPadCompartilhado]\r\nPorta=COM3\r\n"
              "[CliSiTef]\r\nDiretorioTrace=" + (dir / "drive_C/Kelvoran/") + "\r\n");
    sitef::setTrace(std::nullopt);
    // The remembered switch was dropped and the configuration says "N", so a trace file found
    // below can come from nothing but the writer's call.
    config::grava("PRN", "AtivarLogTrace", "N");
    ATUALIZACLISITEFINI("10.1.2.3", "COM3", true, false, true, "/var/log/sitef");
    GRAVALOGROTINASITEF("o gravador ligou o trace");
    // The clock is not fixed in this test, so the expected file name is built from today's date.
    const Data h = hoje();
    EXPECT_TRUE(existe(dir / ("LogSITEF_" + StrZero(h.ano, 4) + StrZero(h.mes, 2) + StrZero(h.dia, 2) + ".log")));
}

TEST_F(Registro, GravadorDoClisitefIniPortaELinhasUnicas) {
    struct Caso {
        const char* nome;
        std::string endereco, porta;
        bool usa, automatica;
        std::string esperadoEndereco, esperadaPorta;
    };
    // The port is decided in order: PIN pad not in use gives NENHUM even with the automatic flag
    // set, then automatic gives AUTO_USB and ignores COM3, and otherwise the trimmed port is
    // written. The last row's line breaks and NUL must be dropped, or the address would open a
    // [Geral] section of its own. The explicit length 6 keeps the NUL in the string, which a plain
    // literal would end at.
    const Caso casos[] = {
        {"sem PIN pad", "10.0.0.1", "COM3", false, true, "10.0.0.1", "NENHUM"},
        {"porta automática", "10.0.0.1", "COM3", true, true, "10.0.0.1", "AUTO_USB"},
        {"porta escolhida", "10.0.0.1", " COM4 ", true, false, "10.0.0.1", "COM4"},
        {"quebras de linha que criariam chaves", "10.0.0.1\r\n[Geral]\r\nX=1", std::string("CO\nM5\0", 6), true, false,
         "10.0.0.1[Geral]X=1", "COM5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without an old file the section order checked below is the writer's own.
        std::filesystem::remove(dir / "clisitef.ini");
        ATUALIZACLISITEFINI(c.endereco, c.porta, c.usa, c.automatica, false, "");
        const std::string arq = dir / "clisitef.ini";
        EXPECT_EQ(win::ini::ler(arq, "SiTef", "EnderecoIP"), c.esperadoEndereco);
        EXPECT_EQ(win::ini::ler(arq, "PinPadCompartilhado", "Porta"), c.esperadaPorta);
        EXPECT_EQ(win::ini::secoes(arq), (std::vector<std::string>{"SiTef", "PinPadCompartilhado", "CliSiTef", "Geral"}));
        // A line break that survived in the address would show up here as an extra key X.
        EXPECT_EQ(win::ini::chaves(arq, "Geral"), std::vector<std::string>{"TransacoesAdicionaisHabilitadas"});
    }
}

TEST_F(Registro, SemBibliotecaCadaChamadaAvisaENaoDaValor) {
    instalacao::define("BibliotecaSitef", dir / "nao-existe.so");
    // The output buffers start out blank so that the checks below can show that a failed load
    // leaves them untouched.
    std::string res(6, ' '), cmd(12, ' '), tipo(12, ' '), mi(6, ' '), ma(6, ' '), d = "{}";
    const std::vector<std::function<RetornoSitef()>> chamadas = {
        [] { return SITEF_VERIFICAPRESENCAPINPAD(); },
        [] { return SITEF_CONFIGURAINTSITEFINTERATIVOEX("a", "b", "c", "0", "e"); },
        [&] { return SITEF_CONTINUAFUNCAOSITEFINTERATIVO(res, cmd, tipo, mi, ma, d, "000002", "      "); },
        [&] { return SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(res, "{}"); },
        [] { return SITEF_FINALIZATRANSACAOSITEFINTERATIVO(1, "1", "20250101", "101010"); },
    };
    // No value is kept apart from 0, which is a code the library itself can return.
    for (const auto& c : chamadas) EXPECT_EQ(c(), std::nullopt);
    // The alert is raised again for each call and is not held back after the first failure.
    ASSERT_EQ(caixas->caixas.size(), chamadas.size());
    for (const auto& cx : caixas->caixas) EXPECT_EQ(cx.texto, "Error code: 0 loading CliSiTef32I.dll");
    EXPECT_EQ(res, std::string(6, ' '));
    EXPECT_EQ(d, "{}");
    EXPECT_NE(sitef::ultimoErroCarga().find("nao-existe.so"), std::string::npos);
    // and the start fails without configuring anything
    caixas->caixas.clear();
    EXPECT_FALSE(GP_INICIACONEXAOSITEF());
    // Code 8 is the one whose text says that the library was not found or has problems.
    EXPECT_EQ(PEGAULTIMOERROSITEF(), 8);
}

TEST_F(Registro, CaminhoDaBibliotecaSempreAbsoluto) {
    // An empty setting falls back to lib/libclisitef.so below the program folder.
    instalacao::define("BibliotecaSitef", "");
    EXPECT_EQ(sitef::caminhoBiblioteca(), dir / "lib/libclisitef.so");
    // A relative path is trimmed and then joined to the program folder; the absolute one further
    // down is used as it is.
    instalacao::define("BibliotecaSitef", "  outra/libclisitef.so ");
    EXPECT_EQ(sitef::caminhoBiblioteca(), dir / "outra/libclisitef.so");
    instalacao::define("BibliotecaSitef", "/opt/sitef/libclisitef.so");
    EXPECT_EQ(sitef::caminhoBiblioteca(), "/opt/sitef/libclisitef.so");
    // a bare name is a file of the program folder, never one of the search path
    instalacao::define("BibliotecaSitef", "libclisitef.so");
    EXPECT_EQ(sitef::caminhoBiblioteca(), dir / "libclisitef.so");
    // The program folder holds no such file, so nothing is loaded, whatever the system's own
    // search path may offer.
    EXPECT_EQ(sitef::carregaBiblioteca(), nullptr);
}

}  // namespace
}  // namespace kel::teste
