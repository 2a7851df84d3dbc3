// A program folder that is also the current folder (REQ/, RESP/, the sales tables), a fake
// clock that only the sale's own sleeps move, a scripted POS that drops requests at given
// moments, and back-ends that record what they were asked.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pdv/PdvFixture.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/pdv/ConfirmacaoPdv.h"
#include "src/pdv/RespostasPdv.h"
#include "src/pdv/TabelaControlPdv.h"
#include "src/pdv/VendaPdv.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "support/AlertasGravados.h"

namespace kel::teste {

// One row of `control` as texts (numbers and dates as stored).
using Linha = std::map<std::string, std::string>;

class VendaFixture : public PastaPdv {
protected:
    void SetUp() override {
        PastaPdv::SetUp();
        antiga_ = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        // Wednesday 6 March 2024.
        relogio::setAgora([] { return DataHora{Data{2024, 3, 6}, 14, 30, 15, 0}; });
        relogio::setMonotonico([this] { return agoraMs; });
        relogio::setEspera([this](int ms) {
            esperas.push_back(ms);
            agoraMs += ms;
        });
        venda::reinicia();
        auto& g = ganchosVenda();
        g.dorme = [this](int ms) {
            agoraMs += ms;
            roda();
        };
        g.perguntaSimNao = [this](const std::string& t) {
            perguntas.push_back(t);
            return respostaOperador;
        };
        g.fechaSessaoTef = [this](int acao) { fechamentos.push_back(acao); };
        ganchosPdv().venda = [](Requisicao& r) { PROCESSATRANSACAODEVENDA(r); };
        ganchosPdv().sessaoMultiTefEmAndamento = SESSAOMULTITEFEMANDAMENTO;
        ganchosPdv().encerraSessaoMultiTef = ENCERRASESSAOMULTITEF;
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
    void TearDown() override {
        dbf::areas().fechaTodas();
        venda::reinicia();
        relogio::setEspera(nullptr);
        relogio::setMonotonico(nullptr);
        std::filesystem::current_path(antiga_);
        PastaPdv::TearDown();
    }

    // The POS drops `conteudo` as REQ/intpos.001 once the sale's clock reaches `ms`.
    void aos(std::int64_t ms, const std::string& conteudo) {
        roteiro.push_back({agoraMs + ms, [this, conteudo] { pede(conteudo); }});
    }
    // ... or runs `acao` then.
    void aos(std::int64_t ms, std::function<void()> acao) { roteiro.push_back({agoraMs + ms, std::move(acao)}); }
    void roda() {
        for (std::size_t i = 0; i < roteiro.size();) {
            if (roteiro[i].first <= agoraMs) {
                auto acao = std::move(roteiro[i].second);
                roteiro.erase(roteiro.begin() + static_cast<long>(i));
                acao();
            } else {
                ++i;
            }
        }
    }
    // A request file's text from its fields (000-000 first).
    static std::string pedido(const std::string& cmd, const std::string& id,
                              const std::vector<std::pair<std::string, std::string>>& campos = {}) {
        std::string t = "000-000 = " + cmd + "\r\n001-000 = " + id + "\r\n";
        for (const auto& [k, v] : campos) t += k + " = " + v + "\r\n";
        return t + "999-999 = 0\r\n";
    }
    // Drops the request and runs the request handler on it.
    void atende(const std::string& conteudo) {
        pede(conteudo);
        VERIFICASESOLICITOUTRANSACAO(0);
    }
    Campos resposta() const { return pdv::interpreta(le(emResp("intpos.001"))); }
    std::string sts() const { return le(emResp("intpos.sts")); }

    static dbf::Tabela& control() { return *dbf::areas().area("CONTROL"); }
    static std::vector<Linha> linhas() {
        dbf::Tabela& t = control();
        const auto p = t.posicao();
        std::vector<Linha> v;
        t.setOrdem(0);
        for (t.vaiTopo(); !t.eof(); t.pula(1)) {
            Linha l;
            for (const auto& c : t.estrutura()) l[c.nome] = t.texto(c.nome);
            v.push_back(l);
        }
        t.restaura(p);
        return v;
    }
    static std::string status() {
        std::string s;
        for (auto& l : linhas()) s += l["STATUS"];
        return s;
    }
    // A row written as an earlier run of the program would have left it.
    static void linhaAntiga(const std::string& controle, const std::string& status, const std::string& codaut = "") {
        dbf::Tabela& t = control();
        ASSERT_TRUE(t.adiciona());
        t.poeTexto("CONTROLE", controle);
        t.poeTexto("STATUS", status);
        t.poeTexto("CODAUT", codaut);
        t.confirma();
        t.destrava();
    }
    static RetornoTransacao registro(const std::string& controle, const std::string& autorizacao = "123456") {
        RetornoTransacao r;
        retorno::setTexto(r, retorno::NomeRede, "REDECARD");
        retorno::setTexto(r, retorno::CodigoAutorizacao, autorizacao);
        retorno::setTexto(r, retorno::Data, "0306");
        retorno::setTexto(r, retorno::Hora, "143015");
        retorno::setTexto(r, retorno::Bandeira, "MASTERCARD");
        retorno::setTexto(r, retorno::NSU, "000987");
        retorno::setTexto(r, retorno::NSUPDV, "55501");
        retorno::setTexto(r, retorno::Controle, controle);
        retorno::setTexto(r, retorno::BinCartao, "545454");
        retorno::setTexto(r, retorno::TipoCartao, "D");
        retorno::setLinhas(r, retorno::CupomCliente, {"VIA CLIENTE", "VALOR 10,00"});
        return r;
    }

    std::int64_t agoraMs = 1'000'000;
    std::vector<int> esperas;
    std::vector<std::pair<std::int64_t, std::function<void()>>> roteiro;
    std::vector<std::string> perguntas;
    bool respostaOperador = false;
    std::vector<int> fechamentos;
    ComAlertas alertas{false};
    std::filesystem::path antiga_;
};

}  // namespace kel::teste
