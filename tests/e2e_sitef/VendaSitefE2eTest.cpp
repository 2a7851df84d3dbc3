// SiTef card sales ([CNXSRV] StatusTef 1) through the real program: the POS-side client drops
// the requests, the simulated library answers from its defaults or a scenario and keeps its
// journal and server state in the folder, and `control` is read back with an independent DBF
// reader. The crash cases kill the program at each step of a sale and start it again: the
// library's pending state and the table must agree afterwards.
#include "e2e_sitef/VendaSitefE2eFixture.h"

TEST_F(VendaSitefE2e, DebitoAprovadoConfirmadoEGravado) {
    sobeEPronto();
    kel::Campos r = venda("2001", {"003-000=1250", "011-000=20"}, "--confirma");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("000-000"), "CRT");
    EXPECT_EQ(r.get("001-000"), "2001");
    EXPECT_EQ(r.get("009-000"), "0");
    EXPECT_NE(saidaPos.find("SIMULADOR - SEM VALOR"), std::string::npos) << saidaPos;
    ASSERT_TRUE(ate([&] { return finalizadas("# CONFIRMADA", "12.50") == 1 && control().size() == 1; }))
        << le(dir / "diario.log");
    const auto i = eventos("IniciaFuncaoSiTefInterativo(2, \"12.50\"");
    EXPECT_EQ(i.size(), 1u) << le(dir / "diario.log");
    const auto v = control();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].status, " ");
    EXPECT_EQ(v[0].valor, "12.50");
    EXPECT_EQ(v[0].tipo, "D");
    EXPECT_EQ(pendentesNoSimulador(), 0);
    concordam("12.50");
    mata();
    kel::paths::setPrograma(dir.path());
    kel::config::reinicia();
    EXPECT_EQ(kel::config::ler("DADOS", "DadosTransacaoSITEF"), "0|  /  /    |      |0");
    kel::config::reinicia();
}

TEST_F(VendaSitefE2e, NcnDesfaz) {
    sobeEPronto();
    EXPECT_EQ(venda("2002", {"003-000=700", "011-000=20"}, "--desfaz").get("009-000"), "0") << saidaPos;
    ASSERT_TRUE(ate([&] { return finalizadas("# DESFEITA", "7.00") == 1 && pendentesNoSimulador() == 0; }))
        << le(dir / "diario.log");
    concordam("7.00");
}

TEST_F(VendaSitefE2e, DoisCartoesEDepoisCnfConfirmamAmbos) {
    sobeEPronto();
    EXPECT_EQ(venda("2003", {"003-000=600", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
    EXPECT_EQ(venda("2004", {"003-000=400", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
    // the library journals a finish before it saves its state
    ASSERT_TRUE(ate([&] { return eventos("# CONFIRMADA").size() == 2 && pendentesNoSimulador() == 0; }))
        << le(dir / "diario.log");
    EXPECT_TRUE(eventos("# DESFEITA").empty());
}

// Killed at each step of a sale, then started again: what the library approved and the
// program did not finish is undone, nothing stays pending, and the table agrees.
TEST_F(VendaSitefE2e, QuedaEmCadaPassoDaVenda) {
    struct Caso {
        std::string nome, cenario, valor;
        std::function<void()> ate;  // runs the sale up to the kill
    };
    const std::vector<Caso> casos = {
        {"no meio da funcao",
         "[funcao]\ninicio = inicia\nfuncao = 2\npasso = 2 texto=\"INSIRA O CARTAO\"\npasso = 23 vezes=sempre\n",
         "3.00",
         [&] {
             ASSERT_EQ(pos({"--sem-resposta", "--id", "3001", "CRT", "003-000=300", "011-000=20"}), 0) << saidaPos;
             ASSERT_TRUE(ate([&] { return eventos("ContinuaFuncaoSiTefInterativoA").size() > 3; }));
         }},
        {"aprovada, esperando o CNF", "", "4.00",
         [&] {
             EXPECT_EQ(venda("3002", {"003-000=400", "011-000=20"}).get("009-000"), "0") << saidaPos;
             ASSERT_EQ(pendentesNoSimulador(), 1);
         }},
        {"segundo cartao da venda multipla", "", "5.00",
         [&] {
             EXPECT_EQ(venda("3003", {"003-000=500", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
             EXPECT_EQ(venda("3004", {"003-000=250", "011-000=20"}).get("009-000"), "0") << saidaPos;
             ASSERT_EQ(pendentesNoSimulador(), 2);
         }},
        {"depois da confirmacao", "", "6.00",
         [&] {
             EXPECT_EQ(venda("3005", {"003-000=600", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
             ASSERT_TRUE(ate([&] { return finalizadas("# CONFIRMADA", "6.00") == 1 && control().size() == 1; }));
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove(dir / "control.dbf");
        cenario(c.cenario);
        sobeEPronto();
        c.ate();
        mata();
        cenario("");
        sobeEPronto();
        ASSERT_TRUE(ate([&] { return pendentesNoSimulador() == 0; })) << le(dir / "clisitef-sim.estado");
        concordam(c.valor);
        EXPECT_EQ(pos({"--id", "3099", "ATV"}), 0) << saidaPos;
        mata();
    }
    EXPECT_TRUE(finalizadas("# CONFIRMADA", "4.00") == 0);
    EXPECT_EQ(finalizadas("# DESFEITA", "4.00"), 1);
    EXPECT_EQ(finalizadas("# DESFEITA", "5.00"), 1) << "the first payment of the session is undone too";
    EXPECT_EQ(finalizadas("# DESFEITA", "2.50"), 1);
}

// Killed at each step of a sale, then started again: the row is written pending before the
// POS decides, and the next start settles what the earlier run left pending by what it had
// kept for the library: undone with the payments it undoes, confirmed when none was kept.
TEST_F(VendaSitefE2e, QuedaEmCadaPassoAsLinhasSeguemABiblioteca) {
    const std::string aprova = "[funcao]\ninicio = inicia\nfuncao = 2\npasso = 0 campo=133 texto=000777\n";
    struct Caso {
        std::string nome, cenario, valor;
        std::function<void()> ate;  // runs the sale up to the kill
        std::string antes, depois;  // the rows' statuses before and after the new start ("?": either)
    };
    const std::vector<Caso> casos = {
        {"na aprovacao da biblioteca", aprova, "3.00",
         [&] {
             MataNoDiario vigia(dir / "diario.log", processos.back(), "# PENDENTE", "000777");
             ASSERT_EQ(pos({"--sem-resposta", "--id", "3101", "CRT", "003-000=300", "011-000=20"}), 0) << saidaPos;
             ASSERT_TRUE(ate([&] { return vigia.matou(); }));
         },
         "?", "?"},
        {"respondida, esperando o CNF", "", "4.00",
         [&] {
             EXPECT_EQ(venda("3102", {"003-000=400", "011-000=20"}).get("009-000"), "0") << saidaPos;
             ASSERT_TRUE(ate([&] { return status() == "P"; })) << "the pending row follows the answer";
         },
         "P", "D"},
        {"dois cartoes da venda multipla", "", "5.00",
         [&] {
             EXPECT_EQ(venda("3103", {"003-000=500", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
             EXPECT_EQ(venda("3104", {"003-000=250", "011-000=20", "900-000=1"}).get("009-000"), "0") << saidaPos;
             ASSERT_TRUE(ate([&] { return status() == "PP"; }));
         },
         "PP", "DD"},
        {"esperando o CNF depois de um ATV", "", "6.00",
         [&] {
             EXPECT_EQ(venda("3105", {"003-000=600", "011-000=20"}).get("009-000"), "0") << saidaPos;
             EXPECT_EQ(pos({"--id", "3106", "ATV"}), 0) << saidaPos;  // answered during the wait, row written
             ASSERT_TRUE(ate([&] { return status() == "P"; }));
         },
         "P", "D"},
        {"depois da confirmacao", "", "7.00",
         [&] {
             EXPECT_EQ(venda("3107", {"003-000=700", "011-000=20"}, "--confirma").get("009-000"), "0") << saidaPos;
             ASSERT_TRUE(ate([&] { return finalizadas("# CONFIRMADA", "7.00") == 1 && status() == " "; }));
         },
         " ", " "},
        {"depois do NCN", "", "8.00",
         [&] {
             EXPECT_EQ(venda("3108", {"003-000=800", "011-000=20"}, "--desfaz").get("009-000"), "0") << saidaPos;
             ASSERT_TRUE(ate([&] { return finalizadas("# DESFEITA", "8.00") == 1 && status() == "D"; }));
         },
         "D", "D"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove(dir / "control.dbf");
        cenario(c.cenario);
        sobeEPronto();
        c.ate();
        mata();
        if (c.antes != "?") {
            EXPECT_EQ(status(), c.antes);
        }
        cenario("");
        sobeEPronto();
        ASSERT_TRUE(ate([&] { return pendentesNoSimulador() == 0; })) << le(dir / "clisitef-sim.estado");
        if (c.depois != "?") {
            EXPECT_EQ(status(), c.depois);
        } else {
            EXPECT_TRUE(status().empty() || status() == "D") << status();
        }
        concordam(c.valor);
        mata();
    }
    EXPECT_EQ(finalizadas("# DESFEITA", "3.00"), 1) << "the sale killed at its approval is undone";
    EXPECT_EQ(finalizadas("# CONFIRMADA", "7.00"), 1);
}
