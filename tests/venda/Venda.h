// A program folder that is also the current folder (REQ/, RESP/, the sales tables), a fake
// clock that only the sale's own waits move, a scripted POS that drops requests at given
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
        entraNaPasta();
        // Wednesday 6 March 2024.
        voltas += relogio::trocaAgora([] { return DataHora{Data{2024, 3, 6}, 14, 30, 15, 0}; });
        voltas += relogio::trocaMonotonico([this] { return agoraMs; });
        voltas += relogio::trocaEspera([this](int ms) {
            esperas.push_back(ms);
            agoraMs += ms;
        });
        voltas += relogio::trocaDorme([this](int ms) {
            agoraMs += ms;
            roda();
        });
        voltas += troca(ganchosVenda(), GanchosVenda{});
        venda::reinicia();
        ganchosVenda().fechaSessaoTef = [this](int acao) { fechamentos.push_back(acao); };
        ganchosPdv().venda = [](Requisicao& r) { PROCESSATRANSACAODEVENDA(r); };
        ganchosPdv().sessaoMultiTefEmAndamento = SESSAOMULTITEFEMANDAMENTO;
        ganchosPdv().encerraSessaoMultiTef = ENCERRASESSAOMULTITEF;
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }
    void TearDown() override {
        dbf::areas().fechaTodas();
        venda::reinicia();
        PastaPdv::TearDown();
    }

    // The operator's yes/no questions so far (captioned "Atenção!"), and the answer to the
    // next one; a question with no answer given fails the test.
    std::vector<std::string> perguntas() const {
        std::vector<std::string> r;
        for (const auto& c : alertas.a->caixas) {
            if (c.icone != Icone::Pergunta) continue;
            EXPECT_EQ(c.titulo, "Atenção!") << cp1252ParaUtf8(c.texto);
            EXPECT_EQ(c.botoes, (std::vector<std::string>{"Sim", "Não"})) << cp1252ParaUtf8(c.texto);
            r.push_back(c.texto);
        }
        return r;
    }
    void responde(bool sim) { alertas->respostas.push_back(sim ? 0 : 1); }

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
    std::vector<int> fechamentos;
    ComAlertas alertas{false};
};

}  // namespace kel::teste
