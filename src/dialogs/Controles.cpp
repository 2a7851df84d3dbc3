#include "src/dialogs/Controles.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/gui/PonteQt.h"
#include "src/common/Util.h"
#include "src/dialogs/Bitmaps.h"
#include "src/dialogs/Teclas.h"

namespace kel::dialogos {

Qt::Alignment alinhamentoQt(Alinhamento a) {
    switch (a) {
        case Alinhamento::Centro: return Qt::AlignCenter;
        case Alinhamento::Direita: return Qt::AlignRight | Qt::AlignVCenter;
        case Alinhamento::Esquerda: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QString linhasQt(const std::string& s) {
    QString t = gui::paraQt(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

std::string linhasCp(const QString& s) {
    QString t = s;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return gui::deQt(t);
}

namespace {

QString css(Cor c) { return QStringLiteral("rgb(%1, %2, %3)").arg(c.r).arg(c.g).arg(c.b); }

}  // namespace

int teclaVirtual(const QKeyEvent& e) {
    const int k = e.key();
    const bool pad = e.modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return (pad ? VK_NUMPAD0 : VK_0) + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Asterisk: return pad ? VK_MULTIPLY : 0;
        case Qt::Key_Plus: return pad ? VK_ADD : 0;
        case Qt::Key_Slash: return pad ? VK_DIVIDE : 0;
        case Qt::Key_Minus: return pad ? VK_SUBTRACT : VK_OEM_MINUS;
        case Qt::Key_Period: return pad ? VK_ABNT_C2 : VK_OEM_PERIOD;
        case Qt::Key_Comma: return pad ? VK_ABNT_C2 : VK_OEM_COMMA;
        default: break;
    }
    return 0;
}

int caracterDe(const QKeyEvent& e) {
    if (e.key() == Qt::Key_Backspace) return VK_BACK;
    if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) return VK_RETURN;
    if (e.text().size() != 1) return 0;
    const std::string b = gui::deQt(e.text());
    if (b.size() != 1) return 0;
    const unsigned char c = static_cast<unsigned char>(b[0]);
    return (c >= 32 && c != 127) ? c : 0;
}

// ---------------------------------------------------------------- Texto

Texto::Texto(QWidget* pai) : QLabel(pai) {}

void Texto::setTexto(const std::string& cTexto) { setText(linhasQt(cTexto)); }
std::string Texto::texto() const { return linhasCp(text()); }

void Texto::setCores(Cor frente, Cor fundo, bool lOpaco) {
    setStyleSheet(lOpaco ? QStringLiteral("QLabel { color: %1; background-color: %2; }").arg(css(frente), css(fundo))
                         : QStringLiteral("QLabel { color: %1; background: transparent; }").arg(css(frente)));
    setAutoFillBackground(lOpaco);
}

// ---------------------------------------------------------------- Botao

Botao::Botao(QWidget* pai) : QToolButton(pai) {
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    QObject::connect(this, &QToolButton::clicked, this, [this] {
        if (acao_) acao_();
    });
}

void Botao::setTexto(const std::string& cTexto) { setText(linhasQt(cTexto)); }
std::string Botao::texto() const { return linhasCp(text()); }

void Botao::setBitmap(const std::string& cNome, bool lTextoAoLado) {
    const QPixmap p = bitmap(cNome);
    if (p.isNull()) {
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    setIcon(QIcon(p));
    setIconSize(p.size());
    if (text().isEmpty())
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        setToolButtonStyle(lTextoAoLado ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
}

void Botao::setAcao(std::function<void()> acao) { acao_ = std::move(acao); }

// ---------------------------------------------------------------- Imagem

Imagem::Imagem(QWidget* pai) : QLabel(pai) { setScaledContents(true); }

bool Imagem::carregaArquivo(const std::string& cArquivo) {
    QPixmap p;
    if (!p.load(QString::fromStdString(cArquivo))) return false;
    setPixmap(p);
    origem_ = cArquivo;
    return true;
}

void Imagem::carregaRecurso(const std::string& cNome) {
    setPixmap(bitmap(cNome));
    origem_ = cNome;
}

// ---------------------------------------------------------------- Entrada

Entrada::Entrada(QWidget* pai) : QLineEdit(pai) {
    QObject::connect(this, &QLineEdit::textEdited, this, [this] { gravaVariavel(); });
}

void Entrada::liga(double* pValor, const std::string& cPicture) {
    var_ = pValor;
    picture_ = cPicture;
    maiusculas_ = substitui_ = false;
    tamanho_ = 0;
    mascara_.clear();
    setValidator(nullptr);
    setInputMask(QString());
    setMaxLength(32767);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    atualiza();
}

void Entrada::liga(std::string* pValor, const std::string& cPicture) {
    var_ = pValor;
    picture_ = cPicture;
    maiusculas_ = substitui_ = false;
    bool modelo = false;
    std::string mascara = cPicture;
    if (!cPicture.empty() && cPicture[0] == '@') {
        const std::size_t branco = cPicture.find(' ');
        const std::string funcoes = cPicture.substr(1, branco - 1);
        mascara = branco == std::string::npos ? "" : cPicture.substr(branco + 1);
        for (char c : funcoes) {
            if (c == '!') maiusculas_ = true;
            if (c == 'K' || c == 'k') substitui_ = true;
            if (c == 'R' || c == 'r') modelo = true;
        }
    }
    tamanho_ = pValor ? static_cast<int>(pValor->size()) : 0;
    ligaMascara(mascara, modelo);
    atualiza();
}

namespace {

constexpr std::string_view kPosicoesMascara = "9#ANXLY!";

bool posicaoMascara(char c) { return kPosicoesMascara.find(c) != std::string_view::npos; }

// What one position of a mask accepts, as a regular expression.
QString classeDaPosicao(char m) {
    switch (m) {
        case '9': return QStringLiteral("[0-9]");
        case '#': return QStringLiteral("[0-9 +-]");
        case 'A': return QStringLiteral("\\p{L}");
        case 'N': return QStringLiteral("[\\p{L}0-9]");
        default: return QStringLiteral(".");
    }
}

// The same position in a Qt input mask (every position may stay empty).
QChar posicaoQt(char m) {
    switch (m) {
        case '9': return QLatin1Char('0');
        case '#': return QLatin1Char('#');
        case 'A': return QLatin1Char('a');
        case 'N': return QLatin1Char('n');
        default: return QLatin1Char('x');
    }
}

}  // namespace

void Entrada::ligaMascara(const std::string& cMascara, bool lModelo) {
    mascara_ = cMascara;
    modelo_ = lModelo;
    // the validator of an earlier mask is ours to drop
    const QValidator* antigo = validator();
    setValidator(nullptr);
    if (antigo && antigo->parent() == this) delete antigo;
    setInputMask(QString());
    setMaxLength(tamanho_ > 0 ? tamanho_ : 32767);
    if (cMascara.empty()) return;
    bool literais = false;
    int posicoes = 0;
    for (char m : cMascara) {
        literais = literais || !posicaoMascara(m);
        posicoes += posicaoMascara(m) ? 1 : 0;
    }
    if (literais) {
        // the literals stand in the field as the operator types ("12/28")
        QString qt;
        for (char m : cMascara) {
            if (posicaoMascara(m)) {
                qt += posicaoQt(m);
            } else {
                if (QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;").contains(QLatin1Char(m))) qt += QLatin1Char('\\');
                qt += gui::paraQt(std::string(1, m));
            }
        }
        setInputMask(qt + QStringLiteral("; "));
        return;
    }
    // each position takes what it accepts, the field no more than the mask has
    QString re;
    for (auto it = cMascara.rbegin(); it != cMascara.rend(); ++it) re = QStringLiteral("(?:") + classeDaPosicao(*it) + re + QStringLiteral(")?");
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^") + re + QStringLiteral("$")), this));
    setMaxLength(tamanho_ > 0 ? std::min(tamanho_, posicoes) : posicoes);
}

// The field's text as the variable holds it: with a mask of literals, the typed positions
// only when the literals are only shown ("@R"); otherwise the text as shown, a blank for
// each position not typed, so that a value keeps its layout ("  .   .   /    -  ").
std::string Entrada::textoDaMascara() const {
    if (inputMask().isEmpty()) return gui::deQt(text());
    const std::string mostrado = gui::deQt(displayText());
    std::string r;
    for (std::size_t i = 0; i < mascara_.size() && i < mostrado.size(); ++i) {
        if (!modelo_)
            r += mostrado[i];
        else if (posicaoMascara(mascara_[i]) && mostrado[i] != ' ')
            r += mostrado[i];
    }
    return r;
}

ValorTeclado Entrada::variavel() const {
    if (auto* n = std::get_if<double*>(&var_)) return *n;
    return std::get<std::string*>(var_);
}

void Entrada::atualiza() {
    mostrando_ = true;
    if (auto* n = std::get_if<double*>(&var_)) {
        if (*n) setText(picture_.empty() ? QString::number(**n, 'f', 2) : gui::paraQt(Transform(**n, picture_)));
    } else if (auto* t = std::get<std::string*>(var_)) {
        // blanks that only fill the fixed length are not shown
        setText(gui::paraQt(RTrim(*t)));
        if (!inputMask().isEmpty()) {
            // the caret after what the variable holds, not after the mask's literals
            const std::size_t n = RTrim(*t).size();
            std::size_t pos = 0, vistos = 0;
            while (pos < mascara_.size() && (vistos < n || !posicaoMascara(mascara_[pos]))) vistos += posicaoMascara(mascara_[pos++]) ? 1 : 0;
            setCursorPosition(static_cast<int>(pos));
        }
    }
    mostrando_ = false;
}

void Entrada::vaiParaFim() { end(false); }

void Entrada::setCores(Cor frente, Cor fundo) {
    setStyleSheet(QStringLiteral("QLineEdit { color: %1; background-color: %2; }").arg(css(frente), css(fundo)));
}

void Entrada::setSoPeloManipulador(bool lSo) {
    soManipulador_ = lSo;
    setContextMenuPolicy(lSo ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    setAcceptDrops(!lSo);
}

void Entrada::setMascarada(bool lMascara) { setEchoMode(lMascara ? QLineEdit::Password : QLineEdit::Normal); }

bool Entrada::valida() {
    if (!validacao || validando_) return true;
    validando_ = true;
    QPointer<Entrada> eu(this);
    bool ok = false;
    try {
        ok = validacao();
    } catch (...) {
        if (eu) validando_ = false;
        throw;
    }
    if (eu) validando_ = false;
    return ok;
}

void Entrada::gravaVariavel() {
    if (mostrando_) return;
    if (auto* n = std::get_if<double*>(&var_)) {
        if (!*n) return;
        std::string s = gui::deQt(text());
        const bool virgulaDecimal = picture_.rfind("@E", 0) == 0 || picture_.rfind("@e", 0) == 0;
        std::string limpo;
        for (char c : s) {
            if (c >= '0' && c <= '9')
                limpo += c;
            else if (c == '-' && limpo.empty())
                limpo += c;
            else if (c == (virgulaDecimal ? ',' : '.'))
                limpo += '.';
        }
        // the process locale's decimal mark plays no part: the point is the mark here
        double v = 0;
        std::from_chars(limpo.data(), limpo.data() + limpo.size(), v);
        **n = v;
    } else if (auto* t = std::get<std::string*>(var_)) {
        const std::string s = textoDaMascara();
        *t = tamanho_ > 0 ? PadR(s, static_cast<std::size_t>(tamanho_)) : s;
    }
}

bool Entrada::event(QEvent* e) {
    // Tab moves the focus before keyPressEvent sees it: the validation decides first
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (aoCaracter && aoCaracter(VK_TAB)) return true;
            if (!valida()) return true;
        }
    }
    return QLineEdit::event(e);
}

void Entrada::keyPressEvent(QKeyEvent* e) {
    QPointer<Entrada> eu(this);
    const int ch = caracterDe(*e);
    if (aoCaracter && ch) {
        if (aoCaracter(ch)) return;
        if (!eu) return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (valida() && eu) focusNextChild();
        return;
    }
    if (soManipulador_) {
        const int k = e->key();
        if (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Home || k == Qt::Key_End) QLineEdit::keyPressEvent(e);
        return;
    }
    if (ch >= 32 && !isReadOnly()) {
        if (substitui_ && primeiraTecla_ && !text().isEmpty()) clear();
        primeiraTecla_ = false;
        if (maiusculas_) {
            const QString t = e->text().toUpper();
            if (t != e->text()) {
                if (maxLength() > 0 && text().size() - selectedText().size() >= maxLength()) return;
                insert(t);
                gravaVariavel();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(e);
}

void Entrada::focusInEvent(QFocusEvent* e) {
    primeiraTecla_ = true;
    QLineEdit::focusInEvent(e);
}

void Entrada::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // a click into another field of the same window leaves this one: it must pass first
    if (e->reason() != Qt::MouseFocusReason || validando_) return;
    QWidget* nova = QApplication::focusWidget();
    if (!nova || nova->window() != window() || nova->property("kelCancela").toBool()) return;
    if (!valida()) {
        QPointer<Entrada> eu(this);
        QMetaObject::invokeMethod(
            this, [eu] { if (eu) eu->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
}

}  // namespace kel::dialogos
