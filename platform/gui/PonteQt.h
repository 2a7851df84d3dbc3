// For code that builds Qt widgets on top of the GUI layer (dialogs): conversions and the
// weak closing action that the transaction time-out may run.
#pragma once
#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

namespace kel::gui {

class TWindow;

QString paraQt(const std::string& cp1252);
std::string deQt(const QString& s);
QWidget* widgetDe(const TWindow& janela);
QIcon iconeQt(const std::string& recurso);

// Closes the dialog as left without a choice; does nothing once the dialog is gone.
inline std::function<void()> acaoFecharDialogo(QDialog* d) {
    QPointer<QDialog> p(d);
    return [p] {
        if (p) p->reject();
    };
}

}  // namespace kel::gui
