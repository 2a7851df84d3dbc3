// The wallet payment screen in Qt: the non-modal dialog from "TELAFLUXOSHIPAY" (or
// "TELAFLUXOITAU") with the logo, the wallet (the charge's id), the amount, the coloured
// status line, the QR picture, Encerrar and, where the template has them, the off-line
// buttons with their keys.
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <utility>

#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/Teclas.h"

namespace kel::dialogos::qt {

namespace {

// Clicks and keys meet in pressionado_: a key is turned into a click on its button, the button's
// action stores the value, and botaoPressionado hands it to the polling back-end. The lambdas
// capture this, so the object must stay at one address.
class TelaCarteiraQt : public TelaCarteira {
public:
    explicit TelaCarteiraQt(const AberturaTelaCarteira& a) : dlg_(a.cModelo) {
        dlg_.setFonte(fonte("Arial", 16, true));
        dlg_.setTitulo(a.cLegenda);
        // no close box: the screen ends through its buttons only
        dlg_.setWindowFlag(Qt::WindowCloseButtonHint, false);
        DEFINEIMAGEM(5000, &dlg_);
        for (int id : {4002, 4004, 4006}) dlg_.texto(id)->setFont(fonte("Arial Black", 22));
        dlg_.texto(4002)->setTexto(a.cCarteira);
        dlg_.texto(4004)->setTexto(a.cValor);
        oSituacao_ = dlg_.texto(4006);
        oSituacao_->setWordWrap(true);
        Imagem* oQr = dlg_.imagem(5003);
        oQr->setScaledContents(true);
        if (!a.cArquivoQrCode.empty()) oQr->carregaArquivo(a.cArquivoQrCode);

        liga(6000, "Encerrar", BotaoCarteira::Encerrar);
        // The template decides: without control 6001, temOffline_ stays false and
        // mostraOpcoesOffline does nothing, so F11 keeps meaning Encerrar.
        if (dlg_.controle(6001)) {
            liga(6001, "Tentar", BotaoCarteira::Tentar);
            liga(6002, "Cancelar", BotaoCarteira::Cancelar);
            liga(6003, "Finalizar", BotaoCarteira::Finalizar);
            temOffline_ = true;
        }
        dlg_.aoTeclar = [this](int vk, Qt::KeyboardModifiers mods) {
            // All three keys count as handled in both states, even F5 and F12 while the table in
            // use lists only F11.
            if (vk != VK_F5 && vk != VK_F11 && vk != VK_F12) return false;
            static const TeclasAtalho offline = {{VK_F5, "Tentar", ""}, {VK_F11, "Cancelar", ""}, {VK_F12, "Finalizar", ""}};
            static const TeclasAtalho normal = {{VK_F11, "Encerrar", ""}};
            CLICABOTAOCONFORMETECLA(vk, hBotoes_, offline_ ? offline : normal, mods);
            return true;
        };
        // the off-line buttons wait hidden until a query fails
        dlg_.aoMostrar = [this] {
            // Only the first showing resets the buttons; a later one must not take away an
            // off-line choice already on screen.
            if (!mostrada_) mostraOpcoesOffline(false);
            mostrada_ = true;
            FORCAJANELAAPARECER(&dlg_);
        };

        dlg_.setModal(false);
        // Half the dialog's size is taken from the screen's centre: an 800 x 600 dialog on a 1920
        // x 1080 screen at the origin goes from (959, 539) to (559, 239).
        if (QScreen* s = QGuiApplication::primaryScreen())
            dlg_.move(s->geometry().center() - QPoint(dlg_.width() / 2, dlg_.height() / 2));
        tornaTopo(&dlg_);
        dlg_.show();
        dlg_.activateWindow();
    }

    ~TelaCarteiraQt() override {
        // Emptied before hiding, so a key handled from here on finds no button.
        hBotoes_.clear();
        dlg_.hide();
    }

    void mostraSituacao(const std::string& cTexto, long nCor) override {
        oSituacao_->setTexto(cTexto);
        // Red is the low byte of nCor: 65535 is 0x00FFFF, red and green full and blue zero, which
        // gives yellow.
        oSituacao_->setCores(corWindows(nCor), PRETO);
    }
    void habilitaEncerrar(bool lHabilita) override { dlg_.botao(6000)->setEnabled(lHabilita); }
    void mostraOpcoesOffline(bool lMostra) override {
        if (!temOffline_) return;
        offline_ = lMostra;
        dlg_.botao(6000)->setVisible(!lMostra);
        for (int id : {6001, 6002, 6003}) dlg_.botao(id)->setVisible(lMostra);
    }
    void legendaEncerrar(const std::string& cTexto) override { dlg_.botao(6000)->setTexto(cTexto); }
    // Reading also clears, so one press is acted on once; of two presses between calls, the later
    // one wins.
    BotaoCarteira botaoPressionado() override { return std::exchange(pressionado_, BotaoCarteira::Nenhum); }
    bool aberta() const override { return dlg_.isVisible(); }

private:
    void liga(int id, const char* nome, BotaoCarteira b) {
        Botao* o = dlg_.botao(id);
        o->setAcao([this, b] { pressionado_ = b; });
        hBotoes_.set(nome, o);
    }

    // Owns the controls that oSituacao_ and hBotoes_ refer to; declared first, it is destroyed
    // after them.
    Dialogo dlg_;
    Texto* oSituacao_ = nullptr;
    MapaBotoes hBotoes_;
    BotaoCarteira pressionado_ = BotaoCarteira::Nenhum;
    bool offline_ = false, mostrada_ = false, temOffline_ = false;
};

}  // namespace

std::unique_ptr<TelaCarteira> abreTelaCarteira(const AberturaTelaCarteira& a) {
    return std::make_unique<TelaCarteiraQt>(a);
}

}  // namespace kel::dialogos::qt
