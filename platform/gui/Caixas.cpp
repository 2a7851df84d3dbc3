#include "platform/gui/Caixas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/gui/PonteQt.h"

namespace kel::gui {

namespace {

QMessageBox::Icon iconeQtDe(Icone i) {
    switch (i) {
        case Icone::Informacao: return QMessageBox::Information;
        case Icone::Parada: return QMessageBox::Critical;
        case Icone::Pergunta: return QMessageBox::Question;
        case Icone::Exclamacao: break;
    }
    return QMessageBox::Warning;
}

class AlertasQt : public Alertas {
public:
    int mostra(const Caixa& c) override {
        if (!qApp) return -1;
        QMessageBox box(iconeQtDe(c.icone), paraQt(c.titulo.empty() ? tituloPadrao(c.icone) : c.titulo),
                        paraQt(c.texto));
        box.setObjectName("CaixaMensagem");
        std::vector<QAbstractButton*> botoes;
        const std::vector<std::string> textos = c.botoes.empty() ? std::vector<std::string>{"OK"} : c.botoes;
        for (std::size_t i = 0; i < textos.size(); ++i) {
            auto* b = box.addButton(paraQt(textos[i]), QMessageBox::ActionRole);
            b->setObjectName(QString("botao%1").arg(i));
            botoes.push_back(b);
        }
        box.setDefaultButton(static_cast<QPushButton*>(botoes.front()));
        if (textos.size() == 1) box.setEscapeButton(botoes.front());
        box.exec();
        for (std::size_t i = 0; i < botoes.size(); ++i)
            if (box.clickedButton() == botoes[i]) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

std::shared_ptr<Alertas> alertasQt() { return std::make_shared<AlertasQt>(); }

std::string tituloPadrao(Icone icone) {
    switch (icone) {
        case Icone::Informacao: return "Informação";
        case Icone::Parada: return "Erro";
        case Icone::Pergunta: return "Confirmação";
        case Icone::Exclamacao: break;
    }
    return "Atenção";
}

void CAIXAESPERA(const std::string& cTexto, int nMs) {
    if (!qApp) return;
    QDialog caixa(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    caixa.setObjectName("CaixaEspera");
    caixa.setProperty("kelEscFecha", false);
    auto* l = new QVBoxLayout(&caixa);
    auto* texto = new QLabel(paraQt(cTexto), &caixa);
    texto->setObjectName("texto");
    texto->setAlignment(Qt::AlignCenter);
    texto->setMargin(16);
    l->addWidget(texto);
    QTimer::singleShot(nMs, &caixa, &QDialog::accept);
    caixa.exec();
}

}  // namespace kel::gui
