#include "src/app/RelatorioWeb.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/gui/PonteQt.h"
#include "src/app/MyWindow.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/PilhaChamadas.h"
#include "src/common/Texto.h"
#include "src/common/UtilSistema.h"
#include "src/common/Util.h"

#ifdef KEL_COM_WEBENGINE
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include "src/dialogs/Bitmaps.h"
#endif

namespace kel {

namespace {

#ifdef KEL_COM_WEBENGINE

// The GUI kit's window coordinates: rows of 16 pixels, columns of 8.
constexpr int kLinhaPx = 16, kColunaPx = 8;
constexpr int kLadoBotao = 34;

class JanelaRelatorioWeb : public QWidget {
public:
    // Owned by the main window, so that it goes with the program's windows.
    JanelaRelatorioWeb(const std::string& cEndereco, const std::string& cTitulo)
        : QWidget(oWindow() ? gui::widgetDe(*oWindow()) : nullptr, Qt::Window) {
        setObjectName("RELATORIOWEB");
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(gui::paraQt(cTitulo));
        setGeometry(10 * kColunaPx, 5 * kLinhaPx, (130 - 10) * kColunaPx, (45 - 5) * kLinhaPx);

        navegador_ = new QWebEngineView(this);
        navegador_->setObjectName("navegador");
        auto* barra = new QWidget(this);
        barra->setObjectName("barra");
        barra->setContextMenuPolicy(Qt::PreventContextMenu);  // a right click on the bar does nothing
        auto* linha = new QHBoxLayout(barra);
        linha->setContentsMargins(2, 2, 2, 2);
        linha->setSpacing(2);
        const struct {
            const char* nome;
            const char* dica;
            QStyle::StandardPixmap icone;
            std::function<void()> acao;
        } botoes[] = {
            {"ANTERIOR", "Voltar", QStyle::SP_ArrowBack, [this] { TRATAWEBACTIVEXDO([this] { navegador_->back(); }); }},
            {"PROXIMO", "Avançar", QStyle::SP_ArrowForward,
             [this] { TRATAWEBACTIVEXDO([this] { navegador_->forward(); }); }},
            {"PARAR", "Parar", QStyle::SP_BrowserStop, [this] { navegador_->triggerPageAction(QWebEnginePage::Stop); }},
            {"ATUALIZAR", "Atualizar", QStyle::SP_BrowserReload,
             [this] { navegador_->triggerPageAction(QWebEnginePage::Reload); }},
            {"M_SAVE", "Salvar como", QStyle::SP_DialogSaveButton, [this] { salvaComo(); }},
            {"PRINTERS", "Imprimir", QStyle::SP_FileDialogDetailedView, [this] { imprime(); }},
            {"M_EXIT", "Fechar", QStyle::SP_DialogCloseButton, [this] { close(); }},
        };
        for (const auto& b : botoes) {
            auto* t = new QToolButton(barra);
            t->setObjectName(b.nome);
            t->setToolTip(gui::paraQt(b.dica));
            t->setFixedSize(kLadoBotao, kLadoBotao);
            t->setIconSize(QSize(kLadoBotao - 8, kLadoBotao - 8));
            const QPixmap p = std::string(b.nome) == "M_EXIT" ? dialogos::bitmap("M_EXIT") : QPixmap();
            t->setIcon(p.isNull() ? style()->standardIcon(b.icone) : QIcon(p));
            t->setFocusPolicy(Qt::NoFocus);
            QObject::connect(t, &QToolButton::clicked, this, b.acao);
            linha->addWidget(t);
        }
        linha->addStretch(1);

        status_ = new QStatusBar(this);
        QObject::connect(navegador_->page(), &QWebEnginePage::linkHovered, status_,
                         [this](const QString& s) { status_->showMessage(s); });
        QObject::connect(navegador_, &QWebEngineView::loadProgress, status_, [this](int p) {
            if (p < 100) status_->showMessage(QString("%1%").arg(p));
        });
        QObject::connect(navegador_, &QWebEngineView::loadFinished, status_, [this](bool) { status_->clearMessage(); });

        auto* coluna = new QVBoxLayout(this);
        coluna->setContentsMargins(0, 0, 0, 0);
        coluna->setSpacing(0);
        coluna->addWidget(barra);
        coluna->addWidget(navegador_, 1);
        coluna->addWidget(status_);
        navegador_->setUrl(QUrl::fromEncoded(QByteArray::fromStdString(cEndereco), QUrl::StrictMode));
    }

private:
    void salvaComo() {
        const QString arquivo = QFileDialog::getSaveFileName(this, QString::fromUtf8("Salvar como"));
        if (!arquivo.isEmpty()) navegador_->page()->save(arquivo);
    }
    void imprime() {
        auto* impressora = new QPrinter(QPrinter::HighResolution);
        QPrintDialog dlg(impressora, this);
        if (dlg.exec() != QDialog::Accepted) {
            delete impressora;
            return;
        }
        // printing ends later; the printer must live until then
        QObject::connect(navegador_, &QWebEngineView::printFinished, this, [impressora](bool) { delete impressora; },
                         Qt::SingleShotConnection);
        navegador_->print(impressora);
    }

    QWebEngineView* navegador_ = nullptr;
    QStatusBar* status_ = nullptr;
};

class NavegadorPrograma : public NavegadorWeb {
public:
    void abre(const std::string& cEndereco, const std::string& cTitulo) override {
        auto* j = new JanelaRelatorioWeb(cEndereco, cTitulo);
        j->show();
    }
};

#else

class NavegadorDesktop : public NavegadorWeb {
public:
    void abre(const std::string& cEndereco, const std::string&) override {
        QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(cEndereco), QUrl::StrictMode));
    }
};

#endif

std::shared_ptr<NavegadorWeb>& instalado() {
    static std::shared_ptr<NavegadorWeb> n = navegadorPadrao();
    return n;
}

}  // namespace

std::string CODIGORELATORIOWEBPADRAO() { return instalacao::valor(kAjusteCodigoRelatorioWeb, kPadraoCodigoRelatorioWeb); }

std::string ENDERECORELATORIOWEB() {
    if (ISPARAMETRIZADOTEF_SITEF())
        return "https://" + instalacao::valor(kAjusteHostPortalSitef, kPadraoHostPortalSitef) + "/sitefweb";
    std::string codigo = Trim(config::texto("PRN", "CodigoRelatorioWeb"));
    if (codigo.empty()) codigo = Trim(CODIGORELATORIOWEBPADRAO());
    return "https://" + instalacao::valor(kAjusteHostRelatorioWeb, kPadraoHostRelatorioWeb) +
           "/index.php/admin/a/login?code=" + codificaUrl(cp1252ParaUtf8(codigo));
}

void RELATORIOWEB() {
    KEL_CHAMADA();
    const std::string endereco = ENDERECORELATORIOWEB();
    ALTERAREGISTROPARAUSARINTERNETEXPLORER11();
    navegadorWeb().abre(endereco, "Relatório WEB");
}

void TRATAWEBACTIVEXDO(const std::function<void()>& metodo) {
    try {
        if (metodo) metodo();
    } catch (...) {
    }
}

std::shared_ptr<NavegadorWeb> navegadorPadrao() {
#ifdef KEL_COM_WEBENGINE
    return std::make_shared<NavegadorPrograma>();
#else
    return std::make_shared<NavegadorDesktop>();
#endif
}

NavegadorWeb& navegadorWeb() { return *instalado(); }

void instalaNavegadorWeb(std::shared_ptr<NavegadorWeb> n) { instalado() = n ? std::move(n) : navegadorPadrao(); }

}  // namespace kel
