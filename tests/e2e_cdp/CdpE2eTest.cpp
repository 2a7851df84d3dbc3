// The data-capture request (CDP) through the real program: the POS-side client drops it, the
// program writes its status and captures the document on the PIN pad of the configured
// back-end, the simulated Scope or SiTef library, whose journal must show no refusal. On the
// SiTef road also the top-up and the bill payment that an ADM runs.
#include <optional>

#include "e2e_sale/VendaE2eFixture.h"
#include "src/common/Texto.h"

namespace {

const std::string kChave = std::string(276, 'C') + "Qw==";  // 280 Base64 characters
const std::string kIdentificador = "12.345.678/0001-95";

class CdpE2e : public VendaE2e {
protected:
    // The answer to a CDP with that kind in 006-000 (none: no such line); empty when the
    // client got no answer.
    kel::Campos cdp(const std::string& id, const std::optional<std::string>& tipo) {
        std::vector<std::string> a = {"--id", id, "CDP"};
        if (tipo) a.push_back("006-000=" + *tipo);
        return pede(a);
    }
    void confereConcluida(const kel::Campos& r, const std::string& id, const std::string& dado) {
        EXPECT_EQ(codigoPos, 0) << saidaPos;
        EXPECT_EQ(r.get("000-000"), "CDP");
        EXPECT_EQ(r.get("001-000"), id);
        EXPECT_EQ(r.get("007-000"), dado);
        EXPECT_EQ(r.get("009-000"), "0");
        EXPECT_EQ(r.get("030-000"), "OPERACAO CONCLUIDA");
    }
    int contaNoDiario(const std::string& arquivo, const std::string& trecho) {
        int n = 0;
        std::istringstream in(le(dir / arquivo));
        for (std::string l; std::getline(in, l);) n += l.find(trecho) != std::string::npos ? 1 : 0;
        return n;
    }
};

// A shop on the Scope road whose PIN pad is in use, on port 3.
class ScopeE2e : public CdpE2e {
protected:
    void SetUp() override {
        CdpE2e::SetUp();
        configura("PRN", "PinPadHabilitado", "S");
        configura("CNXSRV", "PinPad", kel::config::formaTexto("COM3"));
    }
};

// A shop on the SiTef road (StatusTef 1) with the simulated SiTef library, the software's
// capture key in the installation and a PIN pad on the library's automatic port.
class SitefE2e : public CdpE2e {
protected:
    void SetUp() override {
        CdpE2e::SetUp();
        configura("CNXSRV", "StatusTef", "1");
        configura("CNXSRV", "Empresa", kel::config::formaTexto("0012", 8));
        configura("PRN", "PinPadHabilitado", "S");
        kel::teste::escreve(dir / "instalacao.ini",
                            "[Instalacao]\r\nBibliotecaSitef=" + std::string(KEL_SITEF_SIMULADOR) +
                                "\r\nSitefCnpjSoftwareHouse=99888777000166\r\nSitefChaveCapturaPinPad=" + kChave +
                                "\r\nSitefIdentificadorCapturaPinPad=" + kIdentificador + "\r\n");
        kel::teste::escreve(dir / "clisitef.ini",
                            "[SiTef]\r\nEnderecoIP=127.0.0.1\r\n[PinPadCompartilhado]\r\nPorta=AUTO_USB\r\n");
        ::unsetenv("SITEFSIM_INI");
        ::setenv("SITEFSIM_ESTADO", (dir / "clisitef-sim.estado").c_str(), 1);
        ::setenv("SITEFSIM_DIARIO", (dir / "diario-sitef.log").c_str(), 1);
        ::setenv("SITEFSIM_CENARIO", (dir / "cenario-sitef.ini").c_str(), 1);
        cenarioSitef("");
    }
    void TearDown() override {
        EXPECT_EQ(contaNoDiario("diario-sitef.log", "# VIOLACAO"), 0) << le(dir / "diario-sitef.log");
        if (HasFailure()) std::printf("--- SiTef journal\n%s", le(dir / "diario-sitef.log").c_str());
        ::unsetenv("SITEFSIM_ESTADO");
        ::unsetenv("SITEFSIM_DIARIO");
        ::unsetenv("SITEFSIM_CENARIO");
        CdpE2e::TearDown();
    }
    void cenarioSitef(const std::string& t) { kel::teste::escreve(dir / "cenario-sitef.ini", t); }
};

TEST_F(ScopeE2e, CpfCnpjEDadosNoPinPadDoScope) {
    cenario("");
    sobeEPronto();
    confereConcluida(cdp("C1", "F"), "C1", "52998224725");
    EXPECT_EQ(contaNoDiario("diario.log", "ScopePPStartGetData(7, 0, 11) -> 0"), 1) << le(dir / "diario.log");
    confereConcluida(cdp("C2", "j"), "C2", "11222333000181");
    EXPECT_EQ(contaNoDiario("diario.log", "ScopePPStartGetData(7, 0, 14) -> 0"), 1);
    // free digits after the default prompt
    confereConcluida(cdp("C3", "X"), "C3", "1234");
    EXPECT_EQ(contaNoDiario("diario.log", "ScopePPStartGetPIN(\"INFORME\") -> 0"), 1) << le(dir / "diario.log");
    const kel::Campos r = cdp("C4", std::nullopt);
    EXPECT_EQ(codigoPos, 0);
    EXPECT_EQ(r.get("009-000"), "77");
    EXPECT_EQ(r.get("030-000"), "PARAMETRO INVALIDO");
    EXPECT_FALSE(r.contains("006-000"));
}

TEST_F(ScopeE2e, ClienteCancelaNoPinPadEAMensagemConfigurada) {
    configura("PRN", "MensagemPinPad", kel::config::formaTexto("CODIGO DO CLIENTE", 30));
    cenario("[pinpad]\ndados = 2*!212\n");
    sobeEPronto();
    const kel::Campos r = cdp("K1", "F");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("000-000"), "CDP");
    EXPECT_EQ(r.get("001-000"), "K1");
    EXPECT_EQ(r.get("009-000"), "77");
    EXPECT_EQ(r.get("030-000"), kel::cp1252ParaUtf8("OPERAÇÃO CANCELADA")) << "the client prints UTF-8";
    EXPECT_FALSE(r.contains("007-000"));
    confereConcluida(cdp("K2", "X"), "K2", "1234");
    EXPECT_EQ(contaNoDiario("diario.log", "ScopePPStartGetPIN(\"CODIGO DO CLIENTE\") -> 0"), 1) << le(dir / "diario.log");
}

TEST_F(SitefE2e, CpfECnpjNoPinPadDoSitef) {
    sobeEPronto();
    confereConcluida(cdp("S1", "F"), "S1", "52998224725");
    confereConcluida(cdp("S2", "J"), "S2", "11222333000181");
    EXPECT_EQ(contaNoDiario("diario-sitef.log", "ObtemDadoPinPadEx(chave ok(280), identificador ok(18), \"011111"), 1)
        << le(dir / "diario-sitef.log");
    EXPECT_EQ(contaNoDiario("diario-sitef.log", "ObtemDadoPinPadEx(chave ok(280), identificador ok(18), \"011414"), 1);
    const kel::Campos x = cdp("S3", "x");
    EXPECT_EQ(codigoPos, 0);
    EXPECT_EQ(x.get("006-000"), "x");
    EXPECT_EQ(x.get("007-000"), "");
    EXPECT_EQ(x.get("009-000"), "77");
    EXPECT_EQ(x.get("030-000"), "OPERACAO NAO SUPORTADA PELO TEF");
    // the capture key and its identifier stay in the installation file
    for (const auto& f : fs::recursive_directory_iterator(dir.path())) {
        if (!f.is_regular_file() || f.path().filename() == "instalacao.ini") continue;
        const std::string t = le(f.path());
        EXPECT_EQ(t.find(kChave.substr(0, 40)), std::string::npos) << f.path();
        EXPECT_EQ(t.find(kIdentificador), std::string::npos) << f.path();
    }
}

TEST_F(SitefE2e, ClienteCancelaEDepoisDigita) {
    cenarioSitef("[funcao]\ninicio = captura\npasso = 3 texto=\"DIGITE NO PINPAD\"\npasso = fim -6\n");
    sobeEPronto();
    const kel::Campos r = cdp("T1", "F");
    EXPECT_EQ(codigoPos, 0) << saidaPos;
    EXPECT_EQ(r.get("001-000"), "T1");
    EXPECT_EQ(r.get("009-000"), "77");
    EXPECT_EQ(r.get("030-000"), kel::cp1252ParaUtf8("OPERAÇÃO CANCELADA")) << "the client prints UTF-8";
    confereConcluida(cdp("T2", "F"), "T2", "52998224725");
}

TEST_F(SitefE2e, RecargaEContaPeloAdm) {
    sobeEPronto();
    struct Caso {
        std::string id, codigo, funcao, titulo;
    };
    for (const Caso& c : {Caso{"R1", "1054", "300", "RECARGA DE CELULAR"}, Caso{"B1", "1061", "310", "CORRESPONDENTE BANCARIO"}}) {
        SCOPED_TRACE(c.codigo);
        codigoPos = pos({"--id", c.id, "--confirma", "ADM", "011-000=" + c.codigo, "900-000=@"});
        EXPECT_EQ(codigoPos, 0) << saidaPos;
        const std::size_t i = saidaPos.find("--- intpos.001\n");
        ASSERT_NE(i, std::string::npos) << saidaPos;
        const kel::Campos r = kel::pdv::interpreta(saidaPos.substr(i + 15));
        EXPECT_EQ(r.get("009-000"), "0");
        EXPECT_EQ(r.get("029-005"), "\"" + c.titulo + "\"");
        EXPECT_EQ(contaNoDiario("diario-sitef.log", "# CONFIRMADA funcao=" + c.funcao + " "), 1)
            << le(dir / "diario-sitef.log");
    }
}

}  // namespace
