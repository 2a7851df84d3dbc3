// The wallet back-end's notice in Qt: a small non-modal box with the title and a text label,
// in front of the other windows, taken down when the back-end lets it go.
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/gui/PonteQt.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/OperadorQt.h"

namespace kel::dialogos::qt {

namespace {

class AvisoCarteiraQt : public AvisoCarteira {
public:
    AvisoCarteiraQt(const std::string& cTitulo, const std::string& cTexto) {
        dlg_.setObjectName("AvisoCarteira");
        dlg_.setWindowTitle(gui::paraQt(cTitulo));
        dlg_.setWindowFlag(Qt::WindowCloseButtonHint, false);
        auto* l = new QVBoxLayout(&dlg_);
        texto_ = new QLabel(&dlg_);
        texto_->setObjectName("texto");
        texto_->setMargin(16);
        l->addWidget(texto_);
        mostraTexto(cTexto);
        dlg_.setModal(false);
        tornaTopo(&dlg_);
        dlg_.show();
    }
    ~AvisoCarteiraQt() override { dlg_.hide(); }
    void mostraTexto(const std::string& cTexto) override {
        texto_->setText(gui::paraQt(cTexto));
        texto_->repaint();
    }

private:
    QDialog dlg_;
    QLabel* texto_ = nullptr;
};

}  // namespace

std::unique_ptr<AvisoCarteira> abreAvisoCarteira(const std::string& cTitulo, const std::string& cTexto) {
    return std::make_unique<AvisoCarteiraQt>(cTitulo, cTexto);
}

}  // namespace kel::dialogos::qt
