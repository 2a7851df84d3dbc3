// Shipay in the test process, without Qt: the Scope environment (temporary program folder,
// the simulated library for the PIN pad, fake clock, recorded operator and boxes) with the
// loopback Shipay stand-in as the API, the shop's keys and switches set, the sales tables
// open, a clock of the day that the code's own waits move, and the recorded wallet screen
// acting inside those waits.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/ShipayFalso.h"
#include "scope_session/AmbienteScope.h"
#include "src/common/Log.h"
#include "src/scope/QrCode.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "src/wallet/ClienteShipay.h"
#include "src/wallet/PinPadCarteira.h"
#include "src/wallet/TransacaoShipay.h"
#include "support/CarteiraGravada.h"

namespace kel::teste {

// Boxes recorded; a question needs an answer queued (respostas: 0 "Sim", 1 "Não"), and one
// nobody queued an answer for fails the test and answers "Não", so no retry loop runs on.
class CaixasEstritas : public AlertasGravados {
public:
    CaixasEstritas() : AlertasGravados(true) {}
    int mostra(const Caixa& c) override {
        if (c.icone == Icone::Pergunta && respostas.empty()) {
            caixas.push_back(c);
            ADD_FAILURE() << "question nobody expected: " << cp1252ParaUtf8(c.texto);
            return 1;
        }
        return AlertasGravados::mostra(c);
    }
};

class AmbienteShipay : public AmbienteScope {
protected:
    void SetUp() override {
        caixas = std::make_shared<CaixasEstritas>();
        AmbienteScope::SetUp();
        instalacao::define("ShipayUrlProducao", shipay.base());
        instalacao::define("ShipayUrlHomologacao", homologacao.base());
        config::grava("SHIPAY", "Habilitado", "S");
        config::grava("SHIPAY", "AccessKey", config::formaTexto("ak-loja+1'"));
        config::grava("SHIPAY", "SecretKey", config::formaTexto("sk+segredo'/="));
        config::grava("SHIPAY", "ClientID", config::formaTexto("cli-001"));
        config::grava("CNXSRV", "RazaoSocial", config::formaTexto("Padaria Pão Quente de Todos os Santos Ltda"));
        config::grava("CNXSRV", "CNPJ", config::formaTexto("11.222.333/0001-81"));
        config::grava("PRN", "GerarLog", "S");
        RECARREGARPARAMETROS();
        shipay::detail::reinicia();
        voltas += Restaura([] { shipay::detail::reinicia(); });
        voltas += relogio::trocaAgora([this] { return horaDoDia(); });
        voltas += troca(ganchosPinPadCarteira(), GanchosPinPadCarteira{});
        carteira = CarteiraGravada::instala(voltas);
        aoEsperar = [this](int) { carteira->serve(); };
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
    void TearDown() override {
        aoEsperar = nullptr;
        EXPECT_FALSE(carteira->aberta()) << "the wallet screen was left open";
        carteira->confere();
        EXPECT_EQ(shipay.recusas(), recusasEsperadas) << "requests the service refused";
        if (!caixasConferidas) {
            EXPECT_TRUE(caixas->caixas.empty()) << "boxes nobody looked at: " << cp1252ParaUtf8(caixas->caixas[0].texto);
        }
        dbf::areas().fechaTodas();
        AmbienteScope::TearDown();
    }

    // The clock of the day: `inicioDia` (ms since midnight of `dia`) plus the time the code's
    // waits have moved the monotonic clock.
    DataHora horaDoDia() const {
        const std::int64_t ms = inicioDia + (agora - agoraInicial);
        const std::int64_t dias = ms / 86400000, resto = ms % 86400000;
        const Data::Civil c = Data::civil(dia.juliano() + dias);
        DataHora d;
        d.data = Data{static_cast<int>(c.ano), static_cast<int>(c.mes), static_cast<int>(c.dia)};
        d.hora = static_cast<int>(resto / 3600000);
        d.minuto = static_cast<int>(resto / 60000 % 60);
        d.segundo = static_cast<int>(resto / 1000 % 60);
        d.milissegundo = static_cast<int>(resto % 1000);
        return d;
    }
    void comecaAs(int h, int m, int s, Data d = Data{2024, 3, 6}) {
        dia = d;
        inicioDia = ((h * 60 + m) * 60 + s) * 1000LL;
        agoraInicial = agora;
    }
    // The moves of the clock the code makes without waiting (a test's own step in time).
    void passa(std::int64_t ms) { agora += ms; }

    // The PIN pad through the Scope back-end on the simulated library, as the program wires it.
    void pinPadScope(const std::string& pinpad) {
        cenario("[pinpad]\n" + pinpad + "\n");
        scope::reiniciaConexao();
        ASSERT_TRUE(INICIALIZACOMUNICACAOSCOPE());
        limpaDiario();
        auto& pp = ganchosPinPadCarteira();
        pp.suportaQrCode = TEMPINPADQUESUPORTAQRCODE;
        pp.redimensiona = qrcode::redimensionaPng;
        pp.exibeQrCode = SCOPEEXIBEQRCODEPP;
        pp.removeQrCode = [] { SCOPEREMOVEQRCODEPP(); };
        pp.fechaPinPad = [] { FECHAPINPADSCOPE(); };
    }

    // The boxes' texts (the test looks at them: TearDown then asks nothing more).
    std::vector<std::string> caixasVistas() {
        caixasConferidas = true;
        return textosCaixas();
    }
    void sim() { caixas->respostas.push_back(0); }
    void nao() { caixas->respostas.push_back(1); }

    std::string qrPng() const { return dir / "QRCode.png"; }
    std::string trace() const { return le(NOMEARQUIVOLOG("HTTP_Shipay")); }
    std::string logTransacoes() const { return le(NOMEARQUIVOLOG("Kelvoran")); }

    static dbf::Tabela& shipoff() { return *dbf::areas().area("SHIPOFF"); }
    // The shipoff rows as "IDSHIPAY(trimmed)|STATUS|DATA".
    static std::vector<std::string> linhasShipoff() {
        dbf::Tabela& t = shipoff();
        std::vector<std::string> v;
        t.setOrdem(0);
        for (t.vaiTopo(); !t.eof(); t.pula(1))
            v.push_back(RTrim(t.texto("IDSHIPAY")) + "|" + t.texto("STATUS") + "|" + t.texto("DATA"));
        return v;
    }

    fakes::ShipayFalso shipay;
    fakes::ShipayFalso homologacao;  // the staging host, which only Ambiente "H" reaches
    std::shared_ptr<CarteiraGravada> carteira;
    std::vector<std::string> recusasEsperadas;
    bool caixasConferidas = false;
    Data dia{2024, 3, 6};
    std::int64_t inicioDia = (14 * 3600 + 30 * 60) * 1000LL;  // 14:30:00
    std::int64_t agoraInicial = 1000000;                      // the base's first monotonic reading
};

}  // namespace kel::teste
