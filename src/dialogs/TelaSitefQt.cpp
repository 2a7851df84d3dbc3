// The SiTef operator screen in Qt: the non-modal dialog from "TELAFLUXOSCOPE2" with the two
// message lines, the text entry (4004) and the money entry (4005) of which one is shown at a
// time, the keypad button and ENCERRAR.
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "platform/gui/PonteQt.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/TecladoTouch.h"
#include "src/dialogs/Teclas.h"
#include "src/dialogs/TempoTransacao.h"

namespace kel::dialogos::qt {

namespace {

constexpr std::size_t kTamanhoTexto = 100;
const char* const kPictureTexto = "9999999999999999999";
const char* const kPictureValor = "@E 9999999999999.99";

// The positions a mask has: the most the keypad may put into the entry.
double posicoesDaPicture(const std::string& cPicture) {
    std::string m = cPicture;
    if (!m.empty() && m[0] == '@') m = m.find(' ') == std::string::npos ? "" : m.substr(m.find(' ') + 1);
    int n = 0;
    for (char c : m) n += std::string_view("9#ANXLY!").find(c) != std::string_view::npos ? 1 : 0;
    return n;
}

class TelaSitefQt : public TelaSitef {
public:
    explicit TelaSitefQt(const AberturaTelaSitef& a)
        : aoEncerrar_(a.aoEncerrar), aoFechar_(a.aoFechar), dlg_("TELAFLUXOSCOPE2") {
        dlg_.setFonte(fonte("Arial", 16, true));
        dlg_.setTitulo(a.cTitulo);
        dlg_.grupo(4009)->setTitle(gui::paraQt(a.cTitulo));
        DEFINEIMAGEM(4014, &dlg_);
        oLinha1_ = dlg_.texto(5001);
        oLinha2_ = dlg_.texto(5002);
        linhaOperador(oLinha1_);
        linhaOperador(oLinha2_);
        dlg_.texto(4002)->setTexto("");

        oTexto_ = dlg_.entrada(4004);
        oTexto_->liga(&cTexto_, kPictureTexto);
        oValor_ = dlg_.entrada(4005);
        oValor_->liga(&nValor_, kPictureValor);
        oTexto_->validacao = [this] { return confirma(false); };
        oValor_->validacao = [this] { return confirma(true); };

        Botao* oTouch = dlg_.botao(6001);
        oEncerrar_ = dlg_.botao(6002);
        oEncerrar_->setProperty("kelCancela", true);
        oEncerrar_->setAcao([this] {
            if (aoEncerrar_) aoEncerrar_();
        });
        hBotoes_.set("Touch", oTouch);
        hBotoes_.set("BotaoEncerar", oEncerrar_);
        // the keypad takes the time-out for its own closing: the screen has it back after
        oTouch->setAcao([this] {
            if (lMonetario_)
                TECLADOTOUCH(oValor_, &dlg_, nValor_);
            else
                TECLADOTOUCH(oTexto_, &dlg_, cTexto_, nLimite_);
            registraTempo();
        });
        dlg_.aoTeclar = [this](int vk, Qt::KeyboardModifiers mods) {
            if (vk != VK_F11) return false;
            CLICABOTAOCONFORMETECLA(vk, hBotoes_, {{VK_F11, "BotaoEncerar", ""}}, mods);
            return true;
        };
        // closed by its close box or by the time-out: the screen is gone
        QObject::connect(&dlg_, &QDialog::rejected, [this] {
            if (aoFechar_) aoFechar_();
        });
        dlg_.aoMostrar = [this] {
            encerraCampo();
            oLinha2_->setTexto("");
            FORCAJANELAAPARECER(&dlg_);
        };

        registraTempo();
        dlg_.setModal(false);
        if (QScreen* s = QGuiApplication::primaryScreen())
            dlg_.move(s->geometry().center() - QPoint(dlg_.width() / 2, dlg_.height() / 2));
        tornaTopo(&dlg_);
        dlg_.show();
    }

    ~TelaSitefQt() override {
        // the back-end's own closing is not the operator's
        aoFechar_ = nullptr;
        hBotoes_.clear();
        dlg_.hide();
    }

    void mostraLinha1(const std::string& cTexto) override { oLinha1_->setTexto(cTexto); }
    void mostraLinha2(const std::string& cTexto) override { oLinha2_->setTexto(cTexto); }

    void pedeCampo(const CampoTelaSitef& c) override {
        confirma_ = c.confirma;
        lMonetario_ = c.lMonetario;
        Entrada* oAtiva = lMonetario_ ? oValor_ : oTexto_;
        Entrada* oOutra = lMonetario_ ? oTexto_ : oValor_;
        oOutra->hide();
        if (lMonetario_) {
            nValor_ = c.nValor;
            oValor_->liga(&nValor_, c.cPicture);
        } else {
            nTamanho_ = c.nTamanho;
            cTexto_ = PadR(c.cTexto, c.nTamanho);
            oTexto_->liga(&cTexto_, c.cPicture);
            nLimite_ = posicoesDaPicture(c.cPicture);
        }
        oAtiva->show();
        oAtiva->setEnabled(true);
        oAtiva->atualiza();
        oAtiva->setFocus();
    }

    void encerraCampo() override {
        confirma_ = nullptr;
        lMonetario_ = false;
        nLimite_ = 0;
        nValor_ = 0;
        oValor_->liga(&nValor_, kPictureValor);
        oValor_->hide();
        cTexto_.assign(kTamanhoTexto, ' ');
        oTexto_->liga(&cTexto_, kPictureTexto);
        oTexto_->show();
        oTexto_->setEnabled(false);
    }

private:
    bool confirma(bool lMonetario) {
        // an entry that is not being read confirms nothing
        if (!confirma_ || lMonetario != lMonetario_) return true;
        const auto f = confirma_;  // a copy: what it runs may end the reading
        // the keypad leaves the text at the picture's length
        return lMonetario ? f("", nValor_) : f(PadR(RTrim(cTexto_), nTamanho_), 0);
    }

    void registraTempo() { SETACAOTEMPOTERMINARTRANSACAO(acaoFecharPorTempo(&dlg_)); }

    std::function<void()> aoEncerrar_, aoFechar_;
    std::function<bool(const std::string&, double)> confirma_;
    // the entries' variables outlive the dialog bound to them
    std::string cTexto_ = std::string(kTamanhoTexto, ' ');
    double nValor_ = 0;
    double nLimite_ = 0;
    std::size_t nTamanho_ = kTamanhoTexto;
    bool lMonetario_ = false;
    Dialogo dlg_;
    Texto* oLinha1_ = nullptr;
    Texto* oLinha2_ = nullptr;
    Entrada* oTexto_ = nullptr;
    Entrada* oValor_ = nullptr;
    Botao* oEncerrar_ = nullptr;
    MapaBotoes hBotoes_;
};

}  // namespace

std::unique_ptr<TelaSitef> abreTelaSitef(const AberturaTelaSitef& a) { return std::make_unique<TelaSitefQt>(a); }

}  // namespace kel::dialogos::qt
