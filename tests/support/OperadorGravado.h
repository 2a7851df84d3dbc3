// A recorded operator for the back-ends' state machines, without Qt: the transaction-flow
// screen (src/dialogs/TelaFluxo.h), the modal dialogs (src/dialogs/Dialogos.h), the Scope
// dialogs (src/dialogs/DialogosScope.h), the payment dialogs (src/dialogs/DialogosPagamento.h)
// and the stand-alone screens (src/dialogs/DialogosAvulsa.h), installed for the life of the
// object.
//
// It records what the operator is shown (vistos()) and acts from a script given per test, in
// order. A screen step waits for something on the open screen (a data request, the QR panel,
// a text on a line) and then acts as the operator would: types, presses cancel or "paid",
// lets the transaction time-out fire. A dialog step answers the next modal dialog, of the
// kind it names. Like the GUI, the operator acts only inside the code's waits: the test's
// relogio::espera calls serve().
//
// Strict and bounded: a dialog, a data request or a QR panel that no step is waiting for
// fails the test and is answered by leaving it (the screen is asked to cancel); a screen that
// stays open for `limite` serves without a step firing fails the test and is cancelled, so a
// flow that would wait for ever ends. The wait box and the clipboard need no step: they are
// recorded (and the wait box's action runs).
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/common/Texto.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/DialogosAvulsa.h"
#include "src/dialogs/DialogosPagamento.h"
#include "src/dialogs/DialogosScope.h"
#include "src/dialogs/TelaFluxo.h"
#include "src/dialogs/TempoTransacao.h"
#include "support/Voltas.h"

namespace kel::teste {

class OperadorGravado;

struct PassoOperador {
    enum class Tipo {
        Dado,    // the screen asks for data (and a line holds `texto`)
        QrCode,  // the QR panel is shown
        Linha,   // a line of the open screen holds `texto` (empty: at once)
        // modal dialogs, by the name of their call
        PEGAVALOR, SELECIONA, MOSTRASALDO, ACESSOVALIDO,
        MENSAGEMTENTARNOVAMENTE, SELECIONOUBANDEIRA, MENUCARTEIRASDIGITAIS,
        MENUPAGAMENTO, MENUADMINISTRATIVO, AVISTAOUPRAZO, DEBITOCREDITO, SELECIONAPRODUTOS,
        CONFIRMAESTORNO, VENDAAVULSA,
    };
    Tipo tipo = Tipo::Linha;
    std::string texto;  // screen steps: in line 1 or 2; dialogs: in the title (empty: any)
    std::function<void(OperadorGravado&)> faz;  // screen steps: what the operator does
    // dialogs: the position or item chosen (the payment menu: the button's number), 1 for
    // "Sim" / true, the amount, 1 debit / 2 credit
    double numero = 0;
    BotaoBandeira botao = BotaoBandeira::Sair;  // the brand list's button
    EscolhaPrazo prazo = EscolhaPrazo::Encerra;  // the cash-or-instalments button
    ProdutosSelecionados produtos{};             // the products confirmed
    bool porTempo = false;  // dialogs: the transaction time-out closes it while it is open
};

class OperadorGravado : public Dialogos, public DialogosScope, public DialogosPagamento, public DialogosAvulsa {
public:
    explicit OperadorGravado(int limite = 1000) : limite_(limite) {}

    // Installs it behind the plain interfaces until the fixture's guards end.
    static std::shared_ptr<OperadorGravado> instala(Voltas& voltas, int limite = 1000) {
        auto op = std::make_shared<OperadorGravado>(limite);
        voltas += trocaDialogos(op);
        voltas += trocaDialogosScope(op);
        voltas += trocaDialogosPagamento(op);
        voltas += trocaDialogosAvulsa(op);
        OperadorGravado* p = op.get();
        voltas += trocaTelaFluxo([p](const AberturaTelaFluxo& a) { return p->abre(a); });
        return op;
    }

    // ---- the script
    using Acao = std::function<void(OperadorGravado&)>;
    OperadorGravado& espera(PassoOperador p) {
        passos_.push_back(std::move(p));
        return *this;
    }
    // Types `texto` into the data field and presses Enter, at a data request while a line
    // holds `linha`.
    OperadorGravado& digitaQuando(const std::string& linha, const std::string& texto) {
        return espera({PassoOperador::Tipo::Dado, linha, [texto](OperadorGravado& o) { o.digita(texto); }});
    }
    OperadorGravado& naDigitacao(const std::string& linha, Acao faz) {
        return espera({PassoOperador::Tipo::Dado, linha, std::move(faz)});
    }
    OperadorGravado& quando(const std::string& linha, Acao faz) {
        return espera({PassoOperador::Tipo::Linha, linha, std::move(faz)});
    }
    OperadorGravado& noQrCode(Acao faz) { return espera({PassoOperador::Tipo::QrCode, "", std::move(faz)}); }
    // The next dialog of that kind, answered with `numero` (0: left without a choice).
    OperadorGravado& responde(PassoOperador::Tipo tipo, const std::string& titulo, double numero) {
        PassoOperador p;
        p.tipo = tipo;
        p.texto = titulo;
        p.numero = numero;
        return espera(std::move(p));
    }
    OperadorGravado& escolheBandeira(BotaoBandeira botao, int nLinha = 0) {
        PassoOperador p;
        p.tipo = PassoOperador::Tipo::SELECIONOUBANDEIRA;
        p.botao = botao;
        p.numero = nLinha;
        return espera(std::move(p));
    }
    OperadorGravado& escolhePrazo(bool lCredito, EscolhaPrazo prazo) {
        PassoOperador p;
        p.tipo = PassoOperador::Tipo::AVISTAOUPRAZO;
        p.texto = lCredito ? "CREDITO" : "DEBITO";
        p.prazo = prazo;
        return espera(std::move(p));
    }
    OperadorGravado& confirmaProdutos(ProdutosSelecionados produtos) {
        PassoOperador p;
        p.tipo = PassoOperador::Tipo::SELECIONAPRODUTOS;
        p.produtos = std::move(produtos);
        return espera(std::move(p));
    }
    // The transaction time-out closes the next dialog of that kind while it is open.
    OperadorGravado& tempoNoDialogo(PassoOperador::Tipo tipo) {
        PassoOperador p;
        p.tipo = tipo;
        p.porTempo = true;
        return espera(std::move(p));
    }

    // ---- what the operator does on the open screen
    void digita(const std::string& texto) {
        ASSERT_NE(tela_, nullptr) << "typing with no screen open";
        tela_->dado = PadR(RTrim(tela_->dado) + texto, 60);
        confirma();
    }
    // Enter in the data field: its validation runs on what the field holds.
    void confirma() {
        ASSERT_NE(tela_, nullptr) << "Enter with no screen open";
        const auto& v = tela_->abertura.validacao;
        anota("Enter|" + RTrim(tela_->dado));
        if (v) v(tela_->dado);
    }
    void cancela() {
        ASSERT_NE(tela_, nullptr) << "cancel with no screen open";
        anota("Cancelar");
        tela_->cancelar = true;
    }
    void pagaQrCode() {
        ASSERT_TRUE(tela_ && tela_->qrMostrado) << "no QR panel to pay";
        anota("Pago");
        tela_->pago = true;
    }
    static void disparaTempo() { EXECUTAQUANDOTERMINATEMPOTERMINARTRANSACAO(); }

    // The operator acts now (the code under test is waiting). Not while a modal box is up:
    // the screen takes no input then.
    void serve() {
        if (!tela_ || modal_ > 0) return;
        if (!passos_.empty() && podeDisparar(passos_.front())) {
            PassoOperador p = std::move(passos_.front());
            passos_.pop_front();
            semPasso_ = 0;
            if (p.tipo == PassoOperador::Tipo::Dado) tela_->pedindo = false;
            if (p.faz) p.faz(*this);
            return;
        }
        if (++semPasso_ == limite_) {
            ADD_FAILURE() << "the screen stayed open " << limite_ << " serves with nothing for the operator to do"
                          << proximo();
            tela_->cancelar = true;
        }
    }

    // ---- what was seen
    const std::vector<std::string>& vistos() const { return vistos_; }
    // The entries seen that begin with `prefixo`.
    std::vector<std::string> vistos(const std::string& prefixo) const {
        std::vector<std::string> r;
        for (const auto& v : vistos_)
            if (v.rfind(prefixo, 0) == 0) r.push_back(v);
        return r;
    }
    bool telaAberta() const { return tela_ != nullptr; }
    const AberturaTelaFluxo& ultimaAbertura() const { return abertura_; }
    std::string linha1() const { return tela_ ? tela_->linha1 : std::string(); }
    std::string linha2() const { return tela_ ? tela_->linha2 : std::string(); }
    std::string dado() const { return tela_ ? tela_->dado : std::string(); }
    std::string qrCode() const { return tela_ && tela_->qrMostrado ? tela_->qrArquivo : std::string(); }
    bool concluido() const { return passos_.empty(); }
    // Every step was used; fails the test for each one left.
    void confere() {
        for (const auto& p : passos_) ADD_FAILURE() << "operator step not used:" << descreve(p);
        passos_.clear();
    }

    // ---- the dialogs
    // the stand-alone screens: 1 confirms; the menu answers the code
    bool confirmaEstorno(const std::string& cControle, const std::string& cValor, const std::string& cData) override {
        return dialogo(PassoOperador::Tipo::CONFIRMAESTORNO, "CONFIRMAESTORNO|" + cControle + "|" + cValor + "|" + cData,
                       "")
                   .numero != 0;
    }
    int menu() override {
        return static_cast<int>(dialogo(PassoOperador::Tipo::VENDAAVULSA, "VENDAAVULSA", "").numero);
    }
    double pegaValor(const std::string& cTitulo) override {
        return dialogo(PassoOperador::Tipo::PEGAVALOR, "PEGAVALOR|" + cTitulo, cTitulo).numero;
    }
    int seleciona(const std::string& cTitulo, const std::string& cColuna,
                  const std::vector<std::string>& aOpcoes) override {
        const PassoOperador r =
            dialogo(PassoOperador::Tipo::SELECIONA, "SELECIONA|" + cTitulo + "|" + cColuna + "|" + junta(aOpcoes), cTitulo);
        const int n = static_cast<int>(r.numero);
        EXPECT_LE(n, static_cast<int>(aOpcoes.size())) << "a position the list does not have";
        return n;
    }
    void mostraSaldo(const std::string& cSaldo) override {
        dialogo(PassoOperador::Tipo::MOSTRASALDO, "MOSTRASALDO|" + cSaldo, "");
    }
    void copiaParaClipboard(const std::string& cTexto) override { anota("COPIAPARACLIPBOARD|" + cTexto); }
    bool acessoValido(const std::string& cTitulo, const std::string&) override {
        return dialogo(PassoOperador::Tipo::ACESSOVALIDO, "ACESSOVALIDO|" + cTitulo, cTitulo).numero != 0;
    }
    void executaComAviso(const std::vector<std::string>& aMensagens, const std::function<void()>& acao) override {
        anota("EXECUTACOMAVISO|" + junta(aMensagens));
        ++modal_;
        try {
            acao();
        } catch (...) {
            --modal_;
            throw;
        }
        --modal_;
    }
    bool tentarNovamente(const std::string& cTexto) override {
        return dialogo(PassoOperador::Tipo::MENSAGEMTENTARNOVAMENTE, "MENSAGEMTENTARNOVAMENTE|" + cTexto, "").numero != 0;
    }
    EscolhaBandeira escolheBandeira(const std::vector<std::pair<int, std::string>>& aBandeiras) override {
        std::vector<std::string> nomes;
        for (const auto& [codigo, nome] : aBandeiras) nomes.push_back(std::to_string(codigo) + " " + nome);
        const PassoOperador r = dialogo(PassoOperador::Tipo::SELECIONOUBANDEIRA, "SELECIONOUBANDEIRA|" + junta(nomes), "");
        return {r.botao, static_cast<int>(r.numero)};
    }
    int menuCarteiras(const std::vector<std::string>& aItens) override {
        return static_cast<int>(
            dialogo(PassoOperador::Tipo::MENUCARTEIRASDIGITAIS, "MENUCARTEIRASDIGITAIS|" + junta(aItens), "").numero);
    }

    int menuPagamento(const std::vector<EntradaMenuPagamento>& aEntradas) override {
        std::vector<std::string> itens;
        for (const auto& e : aEntradas) itens.push_back(std::to_string(e.nCodigo) + " " + e.cRotulo);
        const int n = static_cast<int>(dialogo(PassoOperador::Tipo::MENUPAGAMENTO, "MENUPAGAMENTO|" + junta(itens), "").numero);
        EXPECT_LE(n, static_cast<int>(aEntradas.size())) << "a button the menu does not have";
        return n >= 1 && n <= static_cast<int>(aEntradas.size()) ? aEntradas[static_cast<std::size_t>(n - 1)].nCodigo : 0;
    }
    int menuAdministrativo(const std::vector<EntradaMenuPagamento>& aEntradas) override {
        std::vector<std::string> itens;
        for (const auto& e : aEntradas) itens.push_back(std::to_string(e.nCodigo) + " " + e.cRotulo);
        const int n = static_cast<int>(
            dialogo(PassoOperador::Tipo::MENUADMINISTRATIVO, "MENUADMINISTRATIVO|" + junta(itens), "").numero);
        EXPECT_LE(n, static_cast<int>(aEntradas.size())) << "a button the menu does not have";
        return n >= 1 && n <= static_cast<int>(aEntradas.size()) ? aEntradas[static_cast<std::size_t>(n - 1)].nCodigo : 0;
    }
    EscolhaPrazo aVistaOuPrazo(bool lCredito) override {
        const std::string tipo = lCredito ? "CREDITO" : "DEBITO";
        return dialogo(PassoOperador::Tipo::AVISTAOUPRAZO, "AVISTAOUPRAZO|" + tipo, tipo).prazo;
    }
    int debitoOuCredito() override {
        return static_cast<int>(dialogo(PassoOperador::Tipo::DEBITOCREDITO, "DEBITOCREDITO", "").numero);
    }
    ProdutosSelecionados selecionaProdutos(const std::string& cCartao, const std::string& cValorTela,
                                           const Lista& aProdutos) override {
        std::vector<std::string> itens;
        for (const Valor& l : aProdutos)
            itens.push_back(StrZero(static_cast<long long>(l.lista().at(1).numero()), 2) + " " + Trim(l.lista().at(2).texto()));
        return dialogo(PassoOperador::Tipo::SELECIONAPRODUTOS,
                       "SELECIONAPRODUTOS|" + cCartao + "|" + cValorTela + "|" + junta(itens), cCartao)
            .produtos;
    }

private:
    struct Tela;
    friend struct Tela;

    // The recorded screen: what it shows, and what the operator did on it.
    struct Tela : TelaFluxo {
        Tela(OperadorGravado& o, const AberturaTelaFluxo& a) : op(o), abertura(a) {}
        ~Tela() override {
            op.anota("fecha");
            if (op.tela_ == this) op.tela_ = nullptr;
        }
        void mostraLinha1(const std::string& cTexto) override {
            if (cTexto != linha1) op.anota("linha1|" + cTexto);
            linha1 = cTexto;
        }
        void mostraLinha2(const std::string& cTexto) override {
            if (cTexto != linha2) op.anota("linha2|" + cTexto);
            linha2 = cTexto;
        }
        void pedeDado() override {
            pedindo = true;
            if (!op.passos_.empty() && op.podeDisparar(op.passos_.front())) return;
            ADD_FAILURE() << "the screen asks for data at \"" << cp1252ParaUtf8(linha1) << "\" / \""
                          << cp1252ParaUtf8(linha2) << "\" and no step waits for it" << op.proximo();
            cancelar = true;
        }
        void limpaDado() override {
            op.anota("limpa");
            dado = std::string(60, ' ');
        }
        void mostraQrCode(const std::string& cArquivoPng) override {
            op.anota("qrcode|" + cArquivoPng);
            qrMostrado = true;
            qrArquivo = cArquivoPng;
            pago = false;
            if (!op.passos_.empty() && op.podeDisparar(op.passos_.front())) return;
            ADD_FAILURE() << "a QR code is shown and no step waits for it" << op.proximo();
            cancelar = true;
        }
        bool qrCodePago() const override { return pago; }
        void escondeQrCode() override {
            op.anota("qrcode fim");
            qrMostrado = false;
            qrArquivo.clear();
        }
        bool cancelamentoPedido() const override { return cancelar; }
        void registraTempo() override {
            op.anota("tempo");
            std::weak_ptr<bool> w = vivo;
            SETACAOTEMPOTERMINARTRANSACAO([w, this] {
                if (w.lock()) {
                    op.anota("tempo esgotado");
                    cancelar = true;
                }
            });
        }

        OperadorGravado& op;
        AberturaTelaFluxo abertura;
        std::string linha1, linha2, dado = std::string(60, ' '), qrArquivo;
        bool pedindo = false, qrMostrado = false, pago = false, cancelar = false;
        std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
    };

    std::unique_ptr<TelaFluxo> abre(const AberturaTelaFluxo& a) {
        EXPECT_EQ(tela_, nullptr) << "a second flow screen while one is open";
        abertura_ = a;
        anota("abre|" + a.cLegenda + "|" + a.cTitulo + "|" + a.cValor + (a.lLinhaDupla ? "|duas linhas" : ""));
        auto t = std::make_unique<Tela>(*this, a);
        tela_ = t.get();
        semPasso_ = 0;
        return t;
    }

    bool podeDisparar(const PassoOperador& p) const {
        if (!tela_) return false;
        const bool naLinha = p.texto.empty() || tela_->linha1.find(p.texto) != std::string::npos ||
                             tela_->linha2.find(p.texto) != std::string::npos;
        switch (p.tipo) {
            case PassoOperador::Tipo::Dado: return tela_->pedindo && naLinha;
            case PassoOperador::Tipo::QrCode: return tela_->qrMostrado;
            case PassoOperador::Tipo::Linha: return naLinha;
            default: return false;
        }
    }

    // A modal dialog: the step that answers it, or an empty answer after a failure. The
    // dialog registers its own closing with the time-out, as the real ones do; once it has
    // returned, that closing does nothing.
    PassoOperador dialogo(PassoOperador::Tipo tipo, const std::string& visto, const std::string& titulo) {
        anota(visto);
        auto aberto = std::make_shared<bool>(true);
        auto fechadoPorTempo = std::make_shared<bool>(false);
        SETACAOTEMPOTERMINARTRANSACAO([w = std::weak_ptr<bool>(aberto), fechadoPorTempo] {
            if (w.lock()) *fechadoPorTempo = true;
        });
        PassoOperador vazio;
        vazio.tipo = tipo;
        if (passos_.empty() || passos_.front().tipo != tipo ||
            (!passos_.front().texto.empty() && titulo.find(passos_.front().texto) == std::string::npos)) {
            ADD_FAILURE() << "dialog nobody expected: " << cp1252ParaUtf8(visto) << proximo();
            return vazio;
        }
        PassoOperador p = std::move(passos_.front());
        passos_.pop_front();
        if (p.porTempo) disparaTempo();
        if (*fechadoPorTempo) {
            anota("tempo esgotado");
            return vazio;
        }
        return p;
    }

    void anota(const std::string& s) { vistos_.push_back(s); }
    static std::string junta(const std::vector<std::string>& v) {
        std::string r;
        for (std::size_t i = 0; i < v.size(); ++i) r += (i ? ";" : "") + v[i];
        return r;
    }
    static std::string descreve(const PassoOperador& p) {
        static const char* const nomes[] = {"data request", "QR panel", "line", "PEGAVALOR", "SELECIONA",
                                            "MOSTRASALDO", "ACESSOVALIDO",
                                            "MENSAGEMTENTARNOVAMENTE", "SELECIONOUBANDEIRA", "MENUCARTEIRASDIGITAIS",
                                            "MENUPAGAMENTO", "MENUADMINISTRATIVO", "AVISTAOUPRAZO", "DEBITOCREDITO", "SELECIONAPRODUTOS",
                                            "CONFIRMAESTORNO", "VENDAAVULSA"};
        return std::string(" ") + nomes[static_cast<int>(p.tipo)] + (p.texto.empty() ? "" : " \"" + cp1252ParaUtf8(p.texto) + "\"");
    }
    std::string proximo() const { return passos_.empty() ? " (no step left)" : " (next step:" + descreve(passos_.front()) + ")"; }

    int limite_;
    int semPasso_ = 0;
    int modal_ = 0;  // wait boxes up
    std::deque<PassoOperador> passos_;
    std::vector<std::string> vistos_;
    Tela* tela_ = nullptr;
    AberturaTelaFluxo abertura_;
};

}  // namespace kel::teste
