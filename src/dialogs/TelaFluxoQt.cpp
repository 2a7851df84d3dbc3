// The transaction-flow screen in Qt: the non-modal dialog from "TELAFLUXOSCOPE" (or the
// taller "TELAFLUXOSCOPE2") with the operator lines, the data field, the keypad and cancel
// buttons and, while a QR code is waited for, the QR panel beside it.
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "platform/gui/PonteQt.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/TecladoTouch.h"
#include "src/dialogs/Teclas.h"
#include "src/dialogs/TempoTransacao.h"

namespace kel::dialogos::qt {

namespace {

constexpr int kLarguraQrCode = 220;  // what the QR panel adds to the screen's width

class TelaFluxoQt : public TelaFluxo {
public:
    explicit TelaFluxoQt(const AberturaTelaFluxo& a)
        : validacao_(a.validacao), dlg_(a.lLinhaDupla ? "TELAFLUXOSCOPE2" : "TELAFLUXOSCOPE") {
        dlg_.setFonte(fonte("Arial", 16, true));
        dlg_.setTitulo(a.cLegenda);
        DEFINEIMAGEM(4014, &dlg_);
        dlg_.grupo(4009)->setTitle(gui::paraQt(a.cTitulo));
        oLinha1_ = dlg_.texto(5001);
        oLinha2_ = dlg_.texto(5002);
        linhaOperador(oLinha1_);
        linhaOperador(oLinha2_);
        if (a.lLinhaDupla) {
            oLinha1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            dlg_.controle(4005)->hide();
        }
        dlg_.texto(4002)->setTexto(a.cValor);

        oGet_ = dlg_.entrada(4004);
        oGet_->liga(&cDados_, "@!");
        // a copy: the validation may empty the field while it still reads the text
        oGet_->validacao = [this] {
            const std::string cDado = cDados_;
            return !validacao_ || validacao_(cDado);
        };

        Botao* oTouch = dlg_.botao(6001);
        oCancelar_ = dlg_.botao(6002);
        oCancelar_->setProperty("kelCancela", true);
        oCancelar_->setAcao([this] { lCancelar_ = true; });
        hBotoes_.set("Touch", oTouch);
        hBotoes_.set("Cancelar", oCancelar_);
        // the keypad takes the time-out for its own closing: it comes back to this screen after
        oTouch->setAcao([this] {
            TECLADOTOUCH(oGet_, &dlg_, cDados_);
            registraTempo();
        });
        dlg_.aoTeclar = [this](int vk, Qt::KeyboardModifiers mods) {
            if (vk == VK_F11) CLICABOTAOCONFORMETECLA(vk, hBotoes_, {{VK_F11, "Cancelar", ""}}, mods);
            if (vk == VK_F12)
                if (const auto* p = hBotoes_.find("QRCode"))
                    if (QAbstractButton* b = p->data()) b->click();
            return vk == VK_F11 || vk == VK_F12;
        };
        // closing the window is leaving it: the operation is cancelled
        QObject::connect(&dlg_, &QDialog::rejected, [this] { lCancelar_ = true; });
        dlg_.aoMostrar = [this] { FORCAJANELAAPARECER(&dlg_); };

        dlg_.setModal(false);
        if (QScreen* s = QGuiApplication::primaryScreen())
            dlg_.move(s->geometry().center() - QPoint(dlg_.width() / 2, dlg_.height() / 2));
        tornaTopo(&dlg_);
        dlg_.show();
    }

    ~TelaFluxoQt() override {
        hBotoes_.clear();
        dlg_.hide();
    }

    void mostraLinha1(const std::string& cTexto) override { oLinha1_->setTexto(cTexto); }
    void mostraLinha2(const std::string& cTexto) override { oLinha2_->setTexto(cTexto); }

    void pedeDado() override {
        if (!oGet_->hasFocus()) oGet_->setFocus();
    }

    void limpaDado() override {
        cDados_.assign(kTamanhoDado, ' ');
        oGet_->atualiza();
    }

    void mostraQrCode(const std::string& cArquivoPng) override {
        if (oBotaoQr_) return;
        const QRect g = dlg_.grupo(4009)->geometry();
        dlg_.setFixedWidth(dlg_.width() + kLarguraQrCode);
        oImagemQr_ = new Imagem(&dlg_);
        oImagemQr_->setObjectName("ImagemQRCode");
        oImagemQr_->setGeometry(g.x() + g.width() + 20, g.y() + g.height() - 200, 200, 200);
        if (!cArquivoPng.empty()) oImagemQr_->carregaArquivo(cArquivoPng);
        lPago_ = false;
        oBotaoQr_ = new Botao(&dlg_);
        oBotaoQr_->setObjectName("QRCode");
        oBotaoQr_->setTexto("Pagto. confirmado -- [F12]");
        oBotaoQr_->setGeometry(g.x() + g.width() + 20, g.y() + g.height() + 25, 200, 45);
        oBotaoQr_->setAcao([this] { lPago_ = true; });
        oImagemQr_->show();
        oBotaoQr_->show();
        hBotoes_.set("QRCode", oBotaoQr_);
    }

    bool qrCodePago() const override { return lPago_; }

    void escondeQrCode() override {
        if (!oBotaoQr_) return;
        // the code is paid or given up: it leaves the screen
        hBotoes_.erase("QRCode");
        delete oBotaoQr_;
        delete oImagemQr_;
        oBotaoQr_ = nullptr;
        oImagemQr_ = nullptr;
        dlg_.setFixedWidth(dlg_.width() - kLarguraQrCode);
    }

    bool cancelamentoPedido() const override { return lCancelar_; }

    void registraTempo() override {
        // never once the screen is gone: the button is held weakly
        QPointer<Botao> pCancelar(oCancelar_);
        SETACAOTEMPOTERMINARTRANSACAO([pCancelar] {
            if (pCancelar) pCancelar->click();
        });
    }

private:
    static constexpr std::size_t kTamanhoDado = 60;

    std::function<bool(const std::string&)> validacao_;
    std::string cDados_ = std::string(kTamanhoDado, ' ');  // outlives the dialog bound to it
    Dialogo dlg_;
    Texto* oLinha1_ = nullptr;
    Texto* oLinha2_ = nullptr;
    Entrada* oGet_ = nullptr;
    Botao* oCancelar_ = nullptr;
    Imagem* oImagemQr_ = nullptr;
    Botao* oBotaoQr_ = nullptr;
    MapaBotoes hBotoes_;
    bool lCancelar_ = false, lPago_ = false;
};

}  // namespace

std::unique_ptr<TelaFluxo> abreTelaFluxo(const AberturaTelaFluxo& a) { return std::make_unique<TelaFluxoQt>(a); }

}  // namespace kel::dialogos::qt
