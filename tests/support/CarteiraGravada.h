// A recorded operator for the wallet payment screen (src/dialogs/TelaCarteira.h), without
// Qt, beside the recorded operator of the Scope screens and dialogs
// (tests/support/OperadorGravado.h). Installed for the life of the fixture's guards.
//
// It records what the screen shows (vistos()): "abre|caption|wallet|amount|picture",
// "situacao|text|colour" at each change, "encerrar|on/off", "offline|on/off",
// "legenda|caption", "fecha". The script, in order: each step waits until the status line
// holds its text (empty: at once), shown for at least the `vez`-th time, and then presses
// its button, as the operator would; the operator acts only inside the code's waits (the
// fixture's relogio::espera calls serve()).
//
// Strict and bounded: a button pressed that the screen does not show or that is disabled
// fails the test; a screen that stays open for `limite` serves without a step firing fails
// the test and is closed, so a payment that would wait for ever ends.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/common/Texto.h"
#include "src/dialogs/TelaCarteira.h"
#include "support/Voltas.h"

namespace kel::teste {

class CarteiraGravada {
public:
    explicit CarteiraGravada(int limite = 2000) : limite_(limite) {}

    static std::shared_ptr<CarteiraGravada> instala(Voltas& voltas, int limite = 2000) {
        auto c = std::make_shared<CarteiraGravada>(limite);
        CarteiraGravada* p = c.get();
        voltas += trocaTelaCarteira([p](const AberturaTelaCarteira& a) { return p->abre(a); });
        return c;
    }

    // Presses `botao` once the status line holds `situacao` (for the `vez`-th time).
    CarteiraGravada& quando(const std::string& situacao, BotaoCarteira botao, int vez = 1) {
        passos_.push_back({situacao, botao, vez});
        return *this;
    }
    // Closes the window (as a window manager would) once the status line holds `situacao`.
    CarteiraGravada& fechaQuando(const std::string& situacao, int vez = 1) {
        passos_.push_back({situacao, BotaoCarteira::Nenhum, vez});
        return *this;
    }
    void limite(int n) { limite_ = n; }

    void serve() {
        if (!tela_) return;
        if (!passos_.empty() && tela_->situacao.find(passos_.front().situacao) != std::string::npos &&
            tela_->vezes[tela_->situacao] >= passos_.front().vez) {
            const Passo p = passos_.front();
            passos_.pop_front();
            semPasso_ = 0;
            if (p.botao == BotaoCarteira::Nenhum) {
                anota("janela fechada");
                tela_->fechada = true;
            } else {
                pressiona(p.botao);
            }
            return;
        }
        if (++semPasso_ == limite_) {
            ADD_FAILURE() << "the wallet screen stayed open " << limite_ << " serves with nothing for the operator to do";
            tela_->fechada = true;
        }
    }

    const std::vector<std::string>& vistos() const { return vistos_; }
    std::vector<std::string> vistos(const std::string& prefixo) const {
        std::vector<std::string> r;
        for (const auto& v : vistos_)
            if (v.rfind(prefixo, 0) == 0) r.push_back(v);
        return r;
    }
    // The status texts in the order shown.
    std::vector<std::string> situacoes() const {
        std::vector<std::string> r;
        for (const auto& v : vistos("situacao|")) r.push_back(v.substr(9, v.rfind('|') - 9));
        return r;
    }
    bool aberta() const { return tela_ != nullptr; }
    const AberturaTelaCarteira& abertura() const { return abertura_; }
    void confere() {
        for (const auto& p : passos_) ADD_FAILURE() << "wallet step not used: \"" << cp1252ParaUtf8(p.situacao) << "\"";
        passos_.clear();
    }

private:
    struct Passo {
        std::string situacao;
        BotaoCarteira botao;
        int vez = 1;
    };

    struct Tela : TelaCarteira {
        explicit Tela(CarteiraGravada& c) : g(c) {}
        ~Tela() override {
            g.anota("fecha");
            if (g.tela_ == this) g.tela_ = nullptr;
        }
        void mostraSituacao(const std::string& cTexto, long nCor) override {
            if (cTexto == situacao && nCor == cor) return;
            situacao = cTexto;
            cor = nCor;
            ++vezes[cTexto];
            g.anota("situacao|" + cTexto + "|" + std::to_string(nCor));
        }
        void habilitaEncerrar(bool l) override {
            encerrarHabilitado = l;
            g.anota(std::string("encerrar|") + (l ? "on" : "off"));
        }
        void mostraOpcoesOffline(bool l) override {
            if (l && g.abertura_.cModelo == "TELAFLUXOITAU") ADD_FAILURE() << "the Itau screen has no off-line choice";
            if (l == offline) return;
            offline = l;
            g.anota(std::string("offline|") + (l ? "on" : "off"));
        }
        void legendaEncerrar(const std::string& c) override { g.anota("legenda|" + c); }
        BotaoCarteira botaoPressionado() override { return std::exchange(pressionado, BotaoCarteira::Nenhum); }
        bool aberta() const override { return !fechada; }

        CarteiraGravada& g;
        std::string situacao;
        std::map<std::string, int> vezes;  // how often each status was put up
        long cor = -1;
        bool encerrarHabilitado = true, offline = false, fechada = false;
        BotaoCarteira pressionado = BotaoCarteira::Nenhum;
    };

    void pressiona(BotaoCarteira b) {
        static const char* const nomes[] = {"Nenhum", "Encerrar", "Tentar", "Cancelar", "Finalizar"};
        const bool encerrar = b == BotaoCarteira::Encerrar;
        if (encerrar ? (tela_->offline || !tela_->encerrarHabilitado) : !tela_->offline)
            ADD_FAILURE() << "pressed " << nomes[static_cast<int>(b)] << ", which the screen does not offer now";
        anota(std::string("pressiona|") + nomes[static_cast<int>(b)]);
        tela_->pressionado = b;
    }

    std::unique_ptr<TelaCarteira> abre(const AberturaTelaCarteira& a) {
        EXPECT_EQ(tela_, nullptr) << "a second wallet screen while one is open";
        abertura_ = a;
        anota("abre|" + a.cLegenda + "|" + a.cCarteira + "|" + a.cValor + "|" + a.cArquivoQrCode);
        auto t = std::make_unique<Tela>(*this);
        tela_ = t.get();
        semPasso_ = 0;
        return t;
    }
    void anota(const std::string& s) { vistos_.push_back(s); }

    int limite_;
    int semPasso_ = 0;
    std::deque<Passo> passos_;
    std::vector<std::string> vistos_;
    Tela* tela_ = nullptr;
    AberturaTelaCarteira abertura_;
};

}  // namespace kel::teste
