// A recorded operator for the SiTef back-end, without Qt: the SiTef screen
// (src/dialogs/TelaSitef.h) and its menu and notice boxes (src/dialogs/DialogosSitef.h),
// installed for the life of the object, beside tests/support/OperadorGravado.h. Message boxes
// (yes/no, information, stop) are the common ones: tests/support/AlertasGravados.h.
//
// It records what the operator is shown (vistos()) and acts from a script given per test, in
// order. A screen step waits for something on the open screen (a datum asked for, a text on
// a line) and then acts as the operator would: types and presses Enter, presses ENCERRAR,
// closes the window, lets the transaction time-out fire. A box step answers the next menu or
// notice. Like the GUI, the operator acts only inside the code's waits: the test's
// relogio::espera calls serve().
//
// Strict and bounded: a datum the back-end waits for, a menu or a notice that no step is
// waiting for fails the test and is answered by stopping (ENCERRAR, or Encerrar in the menu);
// a datum that a preset answers before any wait needs no step; a screen that stays
// open for `limite` serves without a step firing fails the test and is stopped, so a function
// that would wait for ever ends.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/common/Texto.h"
#include "src/common/Util.h"
#include "src/dialogs/DialogosSitef.h"
#include "src/dialogs/TelaSitef.h"
#include "src/dialogs/TempoTransacao.h"

namespace kel::teste {

class TelaSitefGravada;

struct PassoSitef {
    enum class Tipo {
        Campo,  // a datum is asked for (and a line holds `texto`)
        Linha,  // a line of the open screen holds `texto` (empty: at once)
        Menu,   // the next menu box (its title holds `texto`)
        Aviso,  // the next notice of many lines (its title holds `texto`)
    };
    Tipo tipo = Tipo::Linha;
    std::string texto;
    std::function<void(TelaSitefGravada&)> faz;  // screen steps: what the operator does
    EscolhaMenuSitef escolha;                    // menus: how it is left
};

class TelaSitefGravada : public DialogosSitef {
public:
    explicit TelaSitefGravada(int limite = 1000) : limite_(limite) {}

    static std::shared_ptr<TelaSitefGravada> instala(int limite = 1000) {
        auto op = std::make_shared<TelaSitefGravada>(limite);
        instalaDialogosSitef(op);
        TelaSitefGravada* p = op.get();
        instalaTelaSitef([p](const AberturaTelaSitef& a) { return p->abre(a); });
        return op;
    }
    static void desinstala() {
        instalaDialogosSitef(nullptr);
        instalaTelaSitef(nullptr);
    }

    // ---- the script
    using Acao = std::function<void(TelaSitefGravada&)>;
    TelaSitefGravada& espera(PassoSitef p) {
        passos_.push_back(std::move(p));
        return *this;
    }
    // Types `texto` into the entry and presses Enter, when a datum is asked for while a line
    // holds `linha`.
    TelaSitefGravada& digitaQuando(const std::string& linha, const std::string& texto) {
        return espera({PassoSitef::Tipo::Campo, linha, [texto](TelaSitefGravada& o) { o.digita(texto); }, {}});
    }
    // The money entry: the value typed, then Enter.
    TelaSitefGravada& valorQuando(const std::string& linha, double valor) {
        return espera({PassoSitef::Tipo::Campo, linha, [valor](TelaSitefGravada& o) { o.confirmaValor(valor); }, {}});
    }
    TelaSitefGravada& noCampo(const std::string& linha, Acao faz) {
        return espera({PassoSitef::Tipo::Campo, linha, std::move(faz), {}});
    }
    TelaSitefGravada& quando(const std::string& linha, Acao faz) {
        return espera({PassoSitef::Tipo::Linha, linha, std::move(faz), {}});
    }
    // The next menu: Selecionar on the row of option `nOpcao`.
    TelaSitefGravada& escolhe(const std::string& titulo, int nOpcao) {
        return espera({PassoSitef::Tipo::Menu, titulo, {}, {SaidaMenuSitef::Selecionar, nOpcao}});
    }
    TelaSitefGravada& saiDoMenu(const std::string& titulo, SaidaMenuSitef saida) {
        return espera({PassoSitef::Tipo::Menu, titulo, {}, {saida, 0}});
    }
    TelaSitefGravada& leAviso(const std::string& titulo) { return espera({PassoSitef::Tipo::Aviso, titulo, {}, {}}); }

    // ---- what the operator does on the open screen
    // Types into the text entry (after what it holds) and presses Enter: the confirmation runs
    // on the entry's text at its size.
    void digita(const std::string& texto) {
        ASSERT_TRUE(tela_ && tela_->campo) << "typing with no datum asked for";
        ASSERT_FALSE(tela_->campo->lMonetario) << "typing text into the money entry";
        tela_->texto = RTrim(tela_->texto) + texto;
        confirma();
    }
    // Types over what the entry holds, then Enter.
    void substitui(const std::string& texto) {
        ASSERT_TRUE(tela_ && tela_->campo) << "typing with no datum asked for";
        tela_->texto.clear();
        digita(texto);
    }
    // Enter in the entry in use.
    bool confirma() {
        if (!tela_ || !tela_->campo) {
            ADD_FAILURE() << "Enter with no datum asked for";
            return false;
        }
        const CampoTelaSitef c = *tela_->campo;
        anota("Enter|" + (c.lMonetario ? Trim(Transform(tela_->valor, "@E 999,999.99")) : RTrim(tela_->texto)));
        if (!c.confirma) return true;
        return c.lMonetario ? c.confirma("", tela_->valor) : c.confirma(PadR(tela_->texto, c.nTamanho), 0);
    }
    void confirmaValor(double valor) {
        ASSERT_TRUE(tela_ && tela_->campo && tela_->campo->lMonetario) << "no money entry to type into";
        tela_->valor = valor;
        confirma();
    }
    // ENCERRAR (or F11).
    void encerra() {
        ASSERT_NE(tela_, nullptr) << "ENCERRAR with no screen open";
        anota("Encerrar");
        if (tela_->abertura.aoEncerrar) tela_->abertura.aoEncerrar();
    }
    // The window's close box.
    void fechaJanela() {
        ASSERT_NE(tela_, nullptr) << "closing with no screen open";
        anota("Fechar");
        tela_->fecha();
    }
    static void disparaTempo() { EXECUTAQUANDOTERMINATEMPOTERMINARTRANSACAO(); }

    // The operator acts now (the code under test is waiting).
    void serve() {
        if (!tela_ || tela_->fechada) return;
        if (!passos_.empty() && podeDisparar(passos_.front())) {
            PassoSitef p = std::move(passos_.front());
            passos_.pop_front();
            semPasso_ = 0;
            if (p.faz) p.faz(*this);
            return;
        }
        if (tela_->campo && !tela_->campoSemPasso) {
            // the back-end waits for the operator's datum
            tela_->campoSemPasso = true;
            ADD_FAILURE() << "the operator is waited for at \"" << cp1252ParaUtf8(tela_->linha1) << "\" / \""
                          << cp1252ParaUtf8(tela_->linha2) << "\" and no step types there" << proximo();
            if (tela_->abertura.aoEncerrar) tela_->abertura.aoEncerrar();
            return;
        }
        if (++semPasso_ == limite_) {
            ADD_FAILURE() << "the screen stayed open " << limite_ << " serves with nothing for the operator to do"
                          << proximo();
            if (tela_->abertura.aoEncerrar) tela_->abertura.aoEncerrar();
        }
    }

    // ---- what was seen
    const std::vector<std::string>& vistos() const { return vistos_; }
    std::vector<std::string> vistos(const std::string& prefixo) const {
        std::vector<std::string> r;
        for (const auto& v : vistos_)
            if (v.rfind(prefixo, 0) == 0) r.push_back(v);
        return r;
    }
    bool telaAberta() const { return tela_ != nullptr; }
    int aberturas() const { return aberturas_; }
    std::string linha1() const { return tela_ ? tela_->linha1 : std::string(); }
    std::string linha2() const { return tela_ ? tela_->linha2 : std::string(); }
    // The datum being asked for, if any.
    const CampoTelaSitef* campo() const { return tela_ && tela_->campo ? &*tela_->campo : nullptr; }
    std::string texto() const { return tela_ ? tela_->texto : std::string(); }
    double valor() const { return tela_ ? tela_->valor : 0; }
    bool concluido() const { return passos_.empty(); }
    void confere() {
        for (const auto& p : passos_) ADD_FAILURE() << "operator step not used:" << descreve(p);
        passos_.clear();
    }

    // ---- the boxes
    EscolhaMenuSitef menu(const std::string& cTitulo, const std::vector<OpcaoMenuSitef>& aOpcoes) override {
        std::string rows;
        for (const auto& o : aOpcoes) {
            if (!rows.empty()) rows += ';';
            rows += std::to_string(o.nOpcao);
            rows += '=';
            rows += o.cTexto;
        }
        anota("menu|" + cTitulo + "|" + rows);
        if (passos_.empty() || passos_.front().tipo != PassoSitef::Tipo::Menu ||
            cTitulo.find(passos_.front().texto) == std::string::npos) {
            ADD_FAILURE() << "menu nobody expected: " << cp1252ParaUtf8(cTitulo) << proximo();
            return {SaidaMenuSitef::Encerrar, 0};
        }
        const EscolhaMenuSitef e = passos_.front().escolha;
        passos_.pop_front();
        if (e.saida == SaidaMenuSitef::Selecionar) {
            bool tem = false;
            for (const auto& o : aOpcoes) tem = tem || o.nOpcao == e.nOpcao;
            EXPECT_TRUE(tem) << "option " << e.nOpcao << " is not in the menu";
        }
        return e;
    }
    void avisoMultilinha(const std::vector<std::string>& aLinhas, const std::string& cTitulo, long nCor) override {
        std::string t;
        for (const auto& l : aLinhas) {
            if (!t.empty()) t += '\\';
            t += l;
        }
        anota("aviso|" + cTitulo + "|" + t + "|" + std::to_string(nCor));
        if (passos_.empty() || passos_.front().tipo != PassoSitef::Tipo::Aviso ||
            cTitulo.find(passos_.front().texto) == std::string::npos) {
            ADD_FAILURE() << "notice nobody expected: " << cp1252ParaUtf8(cTitulo) << proximo();
            return;
        }
        passos_.pop_front();
    }

private:
    struct Tela;
    friend struct Tela;

    struct Tela : TelaSitef {
        Tela(TelaSitefGravada& o, const AberturaTelaSitef& a) : op(o), abertura(a) {
            // the time-out closes the screen, as the window's closing
            std::weak_ptr<bool> w = vivo;
            SETACAOTEMPOTERMINARTRANSACAO([w, this] {
                if (!w.lock()) return;
                op.anota("tempo esgotado");
                fecha();
            });
        }
        ~Tela() override {
            op.anota("fecha");
            if (op.tela_ == this) op.tela_ = nullptr;
        }
        void mostraLinha1(const std::string& cTexto) override {
            if (fechada) ADD_FAILURE() << "line 1 on a closed screen";
            if (cTexto != linha1) op.anota("linha1|" + cTexto);
            linha1 = cTexto;
        }
        void mostraLinha2(const std::string& cTexto) override {
            if (fechada) ADD_FAILURE() << "line 2 on a closed screen";
            if (cTexto != linha2) op.anota("linha2|" + cTexto);
            linha2 = cTexto;
        }
        void pedeCampo(const CampoTelaSitef& c) override {
            EXPECT_FALSE(fechada) << "a datum asked for on a closed screen";
            campo = c;
            campoSemPasso = false;
            texto = c.cTexto;
            valor = c.nValor;
            op.anota("campo|" + std::string(c.lMonetario ? "valor" : "texto") + "|" + c.cPicture + "|" +
                     (c.lMonetario ? Trim(Transform(c.nValor, "@E 999,999.99")) : c.cTexto));
        }
        void encerraCampo() override {
            if (campo) op.anota("encerraCampo");
            campo.reset();
            texto.clear();
            valor = 0;
        }
        void fecha() {
            if (fechada) return;
            fechada = true;
            if (abertura.aoFechar) abertura.aoFechar();
        }

        TelaSitefGravada& op;
        AberturaTelaSitef abertura;
        std::string linha1, linha2, texto;
        double valor = 0;
        std::optional<CampoTelaSitef> campo;
        bool fechada = false, campoSemPasso = false;
        std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
    };

    std::unique_ptr<TelaSitef> abre(const AberturaTelaSitef& a) {
        EXPECT_TRUE(tela_ == nullptr || tela_->fechada) << "a second SiTef screen while one is open";
        anota("abre|" + a.cTitulo);
        ++aberturas_;
        auto t = std::make_unique<Tela>(*this, a);
        tela_ = t.get();
        semPasso_ = 0;
        return t;
    }

    bool podeDisparar(const PassoSitef& p) const {
        if (!tela_ || tela_->fechada) return false;
        const bool naLinha = p.texto.empty() || tela_->linha1.find(p.texto) != std::string::npos ||
                             tela_->linha2.find(p.texto) != std::string::npos;
        switch (p.tipo) {
            case PassoSitef::Tipo::Campo: return tela_->campo.has_value() && naLinha;
            case PassoSitef::Tipo::Linha: return naLinha;
            default: return false;
        }
    }

    void anota(const std::string& s) { vistos_.push_back(s); }
    static std::string descreve(const PassoSitef& p) {
        static const char* const nomes[] = {"datum", "line", "menu", "notice"};
        return std::string(" ") + nomes[static_cast<int>(p.tipo)] +
               (p.texto.empty() ? "" : " \"" + cp1252ParaUtf8(p.texto) + "\"");
    }
    std::string proximo() const {
        return passos_.empty() ? " (no step left)" : " (next step:" + descreve(passos_.front()) + ")";
    }

    int limite_;
    int semPasso_ = 0;
    int aberturas_ = 0;
    std::deque<PassoSitef> passos_;
    std::vector<std::string> vistos_;
    Tela* tela_ = nullptr;
};

}  // namespace kel::teste
