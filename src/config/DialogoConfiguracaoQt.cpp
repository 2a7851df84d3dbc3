#include "src/config/DialogoConfiguracaoQt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <map>

#include "src/common/Util.h"
#include "src/common/Versao.h"
#include "src/config/ConfiguraTef.h"
#include "src/config/GravacaoConfiguracao.h"
#include "src/config/LocalizacaoConfiguracao.h"
#include "src/dialogs/Controles.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/Modelos.h"
#include "src/dialogs/Pasta.h"
#include "src/dialogs/SelecaoDados.h"

namespace kel {

namespace {

using dialogos::ControleModelo;
using dialogos::ModeloDialogo;
using T = dialogos::TipoControle;

// One control of a tab: its id, kind, bound name ("" for controls bound to nothing), the
// caption (check boxes, buttons) or the text of the label left of it (entries, combos,
// statics), its place, the label's id (0: one of the tab's own), a bitmap and a tooltip.
struct Linha {
    int id;
    T tipo;
    const char* nome;
    const char* texto;
    int x, linha, w;
    int xRotulo = -1;  // entries, combos and statics: where the label starts
    int idRotulo = 0;
    const char* bitmap = "";
    const char* dica = "";
};

struct Aba {
    const char* modelo;
    const char* rotulo;
    std::vector<Linha> linhas;
};

constexpr int kMargem = 12;
constexpr int kPasso = 28;  // one row
constexpr int kAltura = 22;
constexpr int kColuna2 = 400;  // the second column of check boxes

int yDaLinha(int linha) { return kMargem + linha * kPasso; }

// An entry, combo or static at `x` with its label from the left margin.
Linha campo(int id, T tipo, const char* nome, const char* rotulo, int linha, int x, int w, int idRotulo = 0,
            const char* dica = "") {
    return {id, tipo, nome, rotulo, x, linha, w, kMargem, idRotulo, "", dica};
}
Linha marca(int id, const char* nome, const char* texto, int linha, int x = kMargem, int w = 370) {
    return {id, T::Marca, nome, texto, x, linha, w};
}
Linha botao(int id, const char* nome, const char* texto, int linha, int x, int w, const char* bitmap = "",
            const char* dica = "") {
    return {id, T::Botao, nome, texto, x, linha, w, -1, 0, bitmap, dica};
}

const char* const kDicaPortaInfo =
    "Para alterar manualmente a porta do pinpad, desabilite a op\xE7\xE3o \"Obt\xE9m porta do Pin-Pad "
    "automaticamente do sistema operacional\" na aba \"Hardware\"";
const char* const kDicaBanrisul = "0 = pede a cada transa\xE7\xE3o";

const std::vector<Aba>& abas() {
    static const std::vector<Aba> a = {
        {"CONFIGCONEXAO", "Conex\xE3o",
         {campo(4001, T::Entrada, "CNPJ", "CNPJ", 0, 170, 160),
          botao(5000, "", "Localizar", 0, 340, 110),
          campo(4002, T::Entrada, "Fantasia", "Nome Fantasia", 1, 170, 570),
          campo(4003, T::Entrada, "RazaoSocial", "Raz\xE3o Social", 2, 170, 570),
          campo(4004, T::Entrada, "Empresa", "Empresa", 3, 170, 100),
          campo(4005, T::Entrada, "Filial", "Filial", 4, 170, 60, 5005),
          campo(4006, T::Combo, "ComboPDV", "PDV", 5, 170, 100),
          campo(4007, T::Combo, "ComboPinPad", "Porta PinPad", 6, 170, 100),
          {6000, T::Imagem, "PortaInfo", "", 278, 6, kAltura, -1, 0, "INFO", kDicaPortaInfo},
          campo(4014, T::Entrada, "NumeroSeriePOS", "Numero de Serie POS", 7, 170, 270, 4015),
          marca(4012, "CheckOpenVPN", "Validar CNPJ e PDV na pasta do aplicativo OpenVPN", 8, kMargem, 600),
          {5030, T::Grupo, "", "", kMargem - 4, 9, 732},
          campo(4008, T::Texto, "NomeEmpresa", "Empresa:", 10, 170, 560),
          campo(4009, T::Texto, "MostraCNPJ", "CNPJ:", 11, 170, 560),
          campo(4010, T::Texto, "Servidor", "Servidor:", 12, 170, 560),
          campo(4011, T::Texto, "Porta", "Porta:", 13, 170, 560, 5010)}},
        {"CONFIGAPLICATIVO", "Aplicativo",
         {marca(4008, "CheckBoxTipoVendaAutomacao", "Obtem automaticamente tipo de venda enviado da Automacao", 0,
                kMargem, 410),
          marca(3002, "CheckBoxUtilizaACBR", "Utiliza componente ACBR", 1),
          marca(3003, "CheckBoxUtilizaSiTef", "Utiliza SiTef", 2),
          marca(3005, "CheckBoxGerarAtivo001ComATV", "Gerar arquivo Ativo.001 com campo ATV", 3),
          marca(3008, "CheckBoxEnviarCampo729", "Enviar campo 729 = 1", 4),
          marca(3009, "CheckBoxEnviarCRLFNoSts", "Enviar CR LF no final do intpos.sts", 0, 440, 300),
          marca(3010, "CheckBoxConectarCadaTransacao", "Conectar a cada transacao", 1, 440, 300),
          marca(3011, "CheckBoxImprimirTipoVenda", "Imprimir tipo de venda no cupom", 2, 440, 300),
          marca(4013, "CheckBoxMatarProcesso", "Encerrar processo preso automaticamente", 3, 440, 300),
          marca(4012, "CheckBoxUtilizaNSUPdv", "Utilizar NSU do PDV", 4, 440, 300),
          campo(4001, T::Entrada, "TempoImpressao", "Tempo de espera impressao", 6, 440, 70, 0,
                "0 = Aguarda pela confirma\xE7\xE3o da Automa\xE7\xE3o por tempo indeterminado"),
          campo(4002, T::Entrada, "TempoConexao", "Tempo de espera conexao", 7, 440, 70),
          campo(4003, T::Entrada, "TempoTimeOut", "Tempo de time-out da administradora em cada transacao", 8, 440, 70),
          campo(4004, T::Entrada, "TempoAprovado", "Tempo de mensagem aprovado", 9, 440, 70),
          campo(4014, T::Entrada, "TempoTimeOutCancelar", "Tempo de time-out para cancelar transacao", 10, 440, 70),
          campo(4005, T::Entrada, "CaminhoPastaRequisicao", "Pasta de requisicao", 11, 200, 496),
          botao(6001, "", "", 11, 704, 30, "M_FOLDER", "Selecione pasta de requisi\xE7\xE3o"),
          campo(4006, T::Entrada, "CaminhoPastaResposta", "Pasta de resposta", 12, 200, 496),
          botao(6002, "", "", 12, 704, 30, "M_FOLDER", "Selecione pasta de resposta"),
          campo(4009, T::Entrada, "MensagemTEF", "Mensagem da empresa TEF", 13, 440, 296),
          campo(4010, T::Entrada, "MensagemPinPad", "Mensagem apresentada durante a captura de dados (CDP)", 14, 440,
                296)}},
        {"CONFIGTRANSACOES", "Transa\xE7\xF5\x65s",
         {campo(4030, T::Texto, "StatusTEF", "Habilitar TEF no Gerenciador Padrao", 0, 300, 140),
          botao(4028, "", "Desabilitar", 0, 450, 120),
          marca(4022, "CheckBoxDebitoPreDatado", "Habilitar debito pre-datado", 1),
          marca(4023, "CheckBoxCreditoParcelado", "Habilitar credito parcelado", 2),
          marca(4003, "CheckBoxRecargaCelular", "Habilitar recarga de celular", 3),
          marca(4002, "CheckBoxConsultaSaldo", "Habilitar consulta de saldo", 4),
          marca(4006, "CheckBoxSimulacaoCrediario", "Habilitar simulacao de crediario", 5),
          marca(4004, "CheckBoxPagamentoConta", "Habilitar pagamento de conta", 1, kColuna2, 230),
          botao(4005, "BotaoBandeiras", "Bandeiras...", 1, 636, 110),
          marca(4008, "CheckBoxCarteirasDigitais", "Habilitar carteiras digitais", 2, kColuna2, 340),
          marca(4011, "CheckBoxUtilizaMaxiFrota", "Utiliza MaxiFrota", 3, kColuna2, 340),
          marca(4012, "CheckBoxUtilizaValeCard", "Utiliza ValeCard Frota", 4, kColuna2, 230),
          botao(4016, "BotaoProdutos", "", 4, 636, 30, "SELECAO", "Seleciona Produtos"),
          marca(4014, "CheckBoxUtilizaTicketCar", "Utiliza TicketCar", 6, kColuna2, 340),
          marca(4031, "CheckBoxTaxasMenorCusto", "Habilitar sugestao de menor custo", 5, kColuna2, 340),
          marca(4042, "CheckBoxBanrisulCDC", "Habilitar parcelamento CDC (Banrisul)", 6),
          campo(4032, T::Entrada, "TaxaDebito", "Taxa para transacoes em debito", 8, 420, 90),
          campo(4033, T::Entrada, "TaxaPix", "Taxa para transacoes em pix", 9, 420, 90),
          campo(4036, T::Combo, "ComboTipoPix", "Tipo de taxacao para transacoes em pix", 10, 420, 140),
          campo(4009, T::Entrada, "ScopeConnectorIP", "IP do Scope Connector", 11, 420, 160),
          campo(4020, T::Entrada, "ScopeConnectorPorta", "Porta do Scope Connector", 12, 420, 70),
          campo(4025, T::Entrada, "ArmazenamentoVendas", "Limite de armazenamento de vendas em dias", 13, 420, 50),
          campo(4038, T::Entrada, "BanrisulDias1aParcela", "Numero de dias para a primeira parcela (Banrisul)", 14,
                420, 50, 0, kDicaBanrisul),
          campo(4040, T::Entrada, "BanrisulIntervaloParcelas", "Intervalo de dias entre parcelas (Banrisul)", 15, 420,
                50, 0, kDicaBanrisul),
          campo(4015, T::Entrada, "SenhaFuncaoEstorno", "Senha da fun\xE7\xE3o de estorno", 16, 420, 200),
          botao(4017, "", "Limpar", 16, 630, 110)}},
        {"CONFIGHARDWARE", "Hardware",
         {marca(3001, "CheckBoxUtilizaPinPad", "Habilitar uso do Pin-Pad", 0),
          marca(3002, "CheckBoxManterPinPadAberto", "PinPad de uso exclusivo", 1, 32),
          marca(3003, "CheckBoxPortaPinPadAutomatico", "Obter porta do PinPad automaticamente", 2, 32),
          marca(3004, "CheckBoxEnviarMensagemPinPad", "Enviar mensagem para o PinPad", 3, 32),
          campo(4001, T::Entrada, "IntervaloEnvioMensagemPinPad", "Intervalo de envio de mensagem para o PinPad", 4,
                440, 50),
          campo(4025, T::Entrada, "TamanhoReducaoQRCode", "Tamanho a reduzir do QRCode no visor do PinPad", 5, 440,
                50),
          campo(4009, T::Entrada, "MensagemPadraoPinPad1", "Mensagem padrao com o PinPad em standby - linha 1", 7,
                440, 180),
          campo(4003, T::Entrada, "MensagemPadraoPinPad2", "Mensagem padrao com o PinPad em standby - linha 2", 8,
                440, 180),
          botao(4017, "", "Limpar mensagem", 9, 440, 180)}},
        {"CONFIGLOG", "Log",
         {marca(4001, "CheckBoxGerarLog", "Gerar LOG do sistema", 0),
          marca(4002, "CheckBoxAtivarLogTrace", "", 1, kMargem, 600),
          campo(4010, T::Entrada, "GetCodigoRelatorioWeb", "Codigo para acesso ao Relatorio Web", 2, 300, 434, 4011),
          campo(4003, T::Entrada, "PastaArquivosControle", "Pasta para arquivos de controle", 3, 300, 396),
          botao(6001, "", "", 3, 704, 30, "M_FOLDER", "Pasta para arquivos de controle"),
          campo(4025, T::Entrada, "ArmazenamentoLogs", "Limite de armazenamento de arquivos de log em dias", 4, 440,
                60)}},
    };
    return a;
}

constexpr int kLargura = 760;
constexpr int kAlturaPasta = 530;
constexpr int kPrimeiroRotulo = 9000;  // labels without an id of their own

// The tab templates from the tables above.
void registraModelos() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    for (const Aba& a : abas()) {
        ModeloDialogo m;
        m.nome = a.modelo;
        m.largura = kLargura - 8;
        m.altura = kAlturaPasta - 34;
        int rotulo = kPrimeiroRotulo;
        // group boxes first: later controls lie on top
        for (const Linha& l : a.linhas)
            if (l.tipo == T::Grupo) {
                ControleModelo g;
                g.id = l.id;
                g.tipo = T::Grupo;
                g.x = l.x, g.y = yDaLinha(l.linha) + kAltura / 2, g.w = l.w, g.h = 4 * kPasso + 16;
                m.controles.push_back(g);
            }
        for (const Linha& l : a.linhas) {
            if (l.tipo == T::Grupo) continue;
            ControleModelo c;
            c.id = l.id;
            c.tipo = l.tipo;
            c.x = l.x, c.y = yDaLinha(l.linha), c.w = l.w, c.h = l.tipo == T::Botao ? kAltura + 4 : kAltura;
            if (l.tipo == T::Botao) c.y -= 2;
            if (l.tipo == T::Marca || l.tipo == T::Botao) c.texto = l.texto;
            c.bitmap = l.bitmap;
            c.textoAoLado = true;
            if (l.xRotulo >= 0) {
                ControleModelo r;
                r.id = l.idRotulo ? l.idRotulo : rotulo++;
                r.x = l.xRotulo, r.y = c.y, r.w = l.x - l.xRotulo - 8, r.h = kAltura;
                r.texto = l.texto;
                m.controles.push_back(r);
            }
            m.controles.push_back(c);
        }
        dialogos::registraModelo(m);
    }
    ModeloDialogo f;
    f.nome = "FOLDERTEF";
    f.titulo = "Zurivudovud EDO -- CONFIGURADOR ";
    f.largura = kLargura + 16;
    f.altura = kAlturaPasta + 84;
    const int yBotoes = kAlturaPasta + 20;
    f.controles = {{600, T::Pasta, 8, 8, kLargura, kAlturaPasta, "", dialogos::Alinhamento::Esquerda, "", false},
                   {4004, T::Texto, 12, yBotoes + 14, 300, 24, "", dialogos::Alinhamento::Esquerda, "", false},
                   {6001, T::Botao, kLargura - 272, yBotoes, 130, 52, "&Ok", dialogos::Alinhamento::Esquerda,
                    "M_SAVE", true},
                   {6002, T::Botao, kLargura - 132, yBotoes, 130, 52, "&Sair", dialogos::Alinhamento::Esquerda,
                    "M_EXIT", true}};
    dialogos::registraModelo(f);
}

class Janela {
public:
    Janela(EstadoConfiguracao& e, std::function<void()> reexecuta)
        : e_(e), reexecuta_(std::move(reexecuta)), dlg_("FOLDERTEF") {
        dlg_.setTitulo("Zurivudovud EDO -- CONFIGURADOR ");
        dialogos::Pasta* pasta = dlg_.pasta(600);
        for (const Aba& a : abas()) {
            dialogos::Pagina* p = pasta->adicionaPagina(a.modelo, a.rotulo);
            int rotulo = kPrimeiroRotulo;
            for (const Linha& l : a.linhas) {
                QWidget* w = p->controle(l.id);
                QWidget* r = l.xRotulo >= 0 ? p->controle(l.idRotulo ? l.idRotulo : rotulo++) : nullptr;
                if (*l.dica) w->setToolTip(dialogos::linhasQt(l.dica));
                if (auto* img = dynamic_cast<dialogos::Imagem*>(w); img && *l.bitmap) img->carregaRecurso(l.bitmap);
                if (!*l.nome) continue;
                controles_[l.nome] = w;
                if (r) rotulos_[l.nome] = r;
            }
        }
        fontes();
        dlg_.texto(4004)->setTexto("Vers\xE3o: " + RETORNAVERSAOVARARIZIZAVIVIVOR());
        mostra();
        dlg_.botao(6002)->setAcao([this] { dlg_.reject(); });
        dlg_.botao(6001)->setAcao([this] { grava(); });
        pasta->pagina(1)->botao(5000)->setAcao([this] {
            le();
            BOTAOLOCALIZACLIENTE(e_);
            mostra();
        });
        pasta->pagina(2)->botao(6001)->setAcao(
            [this] { escolhePasta("CaminhoPastaRequisicao", "Selecione pasta de requisi\xE7\xE3o"); });
        pasta->pagina(2)->botao(6002)->setAcao(
            [this] { escolhePasta("CaminhoPastaResposta", "Selecione pasta de resposta"); });
        pasta->pagina(5)->botao(6001)->setAcao(
            [this] { escolhePasta("PastaArquivosControle", "Pasta para arquivos de controle"); });
        pasta->pagina(3)->botao(4028)->setAcao([this] { mudaTef(); });
        // The brands offered for bill payment and the ValeCard products.
        pasta->pagina(3)->botao(4005)->setAcao([this] { SELECIONADADOS(e_.bandeiras, selecao::kBandeiras); });
        pasta->pagina(3)->botao(4016)->setAcao([this] { SELECIONADADOS(e_.produtos["ValeCard"], "ValeCard"); });
        pasta->pagina(3)->botao(4017)->setAcao([this] {
            le();
            e_.controles.set("SenhaFuncaoEstorno", std::string(e_.texto("SenhaFuncaoEstorno").size(), ' '));
            mostra();
        });
        pasta->pagina(4)->botao(4017)->setAcao([this] {
            le();
            e_.controles.set("MensagemPadraoPinPad1", std::string(16, ' '));
            e_.controles.set("MensagemPadraoPinPad2", std::string(16, ' '));
            mostra();
        });
        // A field whose check fails cannot be left; the CNPJ field only once a lookup found
        // the shop (leaving it runs one).
        for (auto& [nome, w] : controles_)
            if (auto* en = dynamic_cast<dialogos::Entrada*>(w)) {
                if (nome == "CNPJ")
                    en->validacao = [this] {
                        le();
                        BOTAOLOCALIZACLIENTE(e_);
                        mostra();
                        return e_.localizado;
                    };
                else
                    en->validacao = [this, n = nome] {
                        le();
                        return campoValido(e_, n, e_.valor(n));
                    };
            }
        if (auto* senha = campo("SenhaFuncaoEstorno")) senha->setMascarada(true);
        // Switching the OpenVPN check off takes the service password.
        if (auto* vpn = qobject_cast<QCheckBox*>(controle("CheckOpenVPN")))
            QObject::connect(vpn, &QCheckBox::toggled, vpn, [this, vpn](bool ligado) {
                if (ligado || mostrando_) return;
                if (!senhaDeInstalacaoValida("Desativar valida\xE7\xE3o OpenVPN", kAjusteSenhaDesativarOpenVPN))
                    vpn->setChecked(true);
            });
        // A change of PDV fetches its Shipay data.
        if (auto* pdv = qobject_cast<QComboBox*>(controle("ComboPDV")))
            QObject::connect(pdv, &QComboBox::activated, pdv, [this, pdv](int) {
                e_.controles.set("ComboPDV", dialogos::linhasCp(pdv->currentText()));
                OBTEMCLIENTIDPDV(e_);
            });
        // A new PIX kind: the rate starts again at 0 under the kind's picture.
        if (auto* pix = qobject_cast<QComboBox*>(controle("ComboTipoPix")))
            QObject::connect(pix, &QComboBox::activated, pix, [this](int) { muda("ComboTipoPix"); });
        // Check boxes: what depends on them is enabled, shown or reset.
        for (auto& [nome, w] : controles_)
            if (auto* c = qobject_cast<QCheckBox*>(w); c && nome != "CheckOpenVPN")
                QObject::connect(c, &QCheckBox::toggled, c, [this, n = nome](bool) { muda(n); });
        // The lookup fills the shop's identity; nobody types it.
        for (const char* n : {"Fantasia", "RazaoSocial", "Empresa", "Filial"})
            if (auto* c = campo(n)) c->setReadOnly(true);
        // Once shown: the lookup with the stored CNPJ.
        dlg_.aoMostrar = [this] {
            if (mostrado_) return;
            mostrado_ = true;
            fontes();
            BOTAOLOCALIZACLIENTE(e_);
            mostra();
            FORCAJANELAAPARECER(&dlg_);
            if (aoMostrar) QTimer::singleShot(0, &dlg_, [this] { aoMostrar(&dlg_); });
        };
    }
    std::function<void(QDialog*)> aoMostrar;
    dialogos::Dialogo& dialogo() { return dlg_; }

private:
    QWidget* controle(const std::string& n) const {
        const auto it = controles_.find(n);
        return it == controles_.end() ? nullptr : it->second;
    }
    dialogos::Entrada* campo(const std::string& n) const { return dynamic_cast<dialogos::Entrada*>(controle(n)); }

    // Arial bold on every control; the idle lines of the PIN pad in a fixed-width font.
    void fontes() {
        dlg_.setFonte(dialogos::fonte("Arial", 13, true));
        for (const char* n : {"MensagemPadraoPinPad1", "MensagemPadraoPinPad2"})
            if (QWidget* w = controle(n)) w->setFont(dialogos::fonte("Lucida Console", 14));
        if (QWidget* tef = controle("StatusTEF")) tef->setFont(dialogos::fonte("Arial", 15, true));
    }

    // A control the technician changed: the values that follow it, then the focus it sends.
    void muda(const std::string& nome) {
        if (mostrando_) return;
        le();
        aoMudarControle(e_, nome);
        mostra();
        if (QWidget* w = controle(focoAoMudar(e_, nome))) w->setFocus();
    }

    void escolhePasta(const std::string& nome, const std::string& titulo) {
        le();
        PESQUISAPASTA(variaveis_[nome].texto, campo(nome), titulo);
        le();
        mostra();
    }

    // An entry field shows a variable of its own, with the field's picture; the state
    // reads it back in le().
    struct Variavel {
        std::string texto;
        double numero = 0;
        std::string picture;
        bool numerica = false, ligada = false;
    };
    void liga(dialogos::Entrada* en, const std::string& nome, const Valor& v) {
        Variavel& var = variaveis_[nome];
        const std::string picture = pictureControle(e_, nome);
        const bool religa = !var.ligada || var.picture != picture || var.numerica != v.isNumero() ||
                            (!v.isNumero() && v.texto().size() != var.texto.size());
        var.numerica = v.isNumero();
        var.picture = picture;
        var.ligada = true;
        if (var.numerica) {
            var.numero = v.numero();
            if (religa) {
                en->liga(&var.numero, picture);
                // no more digits than the picture shows
                en->setMaxLength(static_cast<int>(Transform(1.0, picture).size()));
            }
        } else {
            var.texto = v.texto();
            if (religa) en->liga(&var.texto, picture);
        }
        if (!religa) en->atualiza();
    }

    // The state into the controls, with what it enables and shows.
    void mostra() {
        // Boxes set here are not the technician's changes: their handlers stay quiet.
        mostrando_ = true;
        for (auto& [nome, w] : controles_) {
            const Valor& v = e_.valor(nome);
            if (auto* c = qobject_cast<QCheckBox*>(w)) {
                c->setChecked(v.logico());
            } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
                cb->clear();
                std::vector<std::string> itens;
                if (nome == "ComboPDV") itens = e_.pdvs;
                else if (nome == "ComboTipoPix") itens = {"Percentual", "Valor fixo"};
                else itens = portasDoCombo(v.texto());
                for (const auto& i : itens) cb->addItem(dialogos::linhasQt(i));
                cb->setCurrentIndex(cb->findText(dialogos::linhasQt(Trim(v.texto()))));
            } else if (auto* en = dynamic_cast<dialogos::Entrada*>(w)) {
                liga(en, nome, v);
            } else if (auto* t = dynamic_cast<dialogos::Texto*>(w)) {
                if (nome == "StatusTEF") t->setTexto(v.logico() ? "HABILITADO" : "DESABILITADO");
                else t->setTexto(Trim(v.texto()));
            }
            w->setEnabled(controleHabilitado(e_, nome));
            const bool visivel = controleVisivel(e_, nome);
            w->setVisible(visivel);
            if (const auto r = rotulos_.find(nome); r != rotulos_.end()) r->second->setVisible(visivel);
        }
        if (auto* c = qobject_cast<QCheckBox*>(controle("CheckBoxAtivarLogTrace")))
            c->setText(dialogos::linhasQt(legendaTrace(e_.codigoBackEnd)));
        const bool tef = e_.marcado("StatusTEF");
        if (auto* t = dynamic_cast<dialogos::Texto*>(controle("StatusTEF")))
            t->setCores(tef ? dialogos::corWindows(0x008000) : dialogos::corWindows(0x000080), dialogos::BRANCO, false);
        if (auto* b = dlg_.pasta(600)->pagina(3)->botao(4028)) b->setTexto(tef ? "Desabilitar" : "Habilitar");
        mostrando_ = false;
    }

    // The controls into the state; texts keep the width they were shown with.
    void le() {
        for (auto& [nome, w] : controles_) {
            const Valor antes = e_.valor(nome);
            if (auto* c = qobject_cast<QCheckBox*>(w)) {
                e_.controles.set(nome, c->isChecked());
            } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
                e_.controles.set(nome, dialogos::linhasCp(cb->currentText()));
            } else if (dynamic_cast<dialogos::Entrada*>(w)) {
                const auto var = variaveis_.find(nome);
                if (var == variaveis_.end()) continue;
                e_.controles.set(nome, var->second.numerica ? Valor(var->second.numero, antes.decimais())
                                                            : Valor(var->second.texto));
            }
        }
    }

    void mudaTef() {
        const std::string acao = e_.marcado("StatusTEF") ? "Desabilitar" : "Habilitar";
        if (!MENSAGEMYESNO("Confirma " + acao + " o sistema TEF no Dodaruvozoz Edavaz?")) return;
        e_.controles.set("StatusTEF", !e_.marcado("StatusTEF"));
        mostra();
    }

    struct Tela : TelaGravacao {
        Janela* j;
        explicit Tela(Janela* jj) : j(jj) {}
        void mostra(int aba, const std::string& controle) override {
            j->dlg_.pasta(600)->setPaginaAtual(aba + 1);
            if (QWidget* w = j->controle(controle)) w->setFocus();
        }
        void fecha() override { j->dlg_.accept(); }
    };

    // The first field whose check fails keeps the dialog on it; nothing is saved.
    bool camposValidos() {
        for (int aba = 0; aba < static_cast<int>(abas().size()); ++aba)
            for (const Linha& l : abas()[aba].linhas) {
                QWidget* w = *l.nome ? controle(l.nome) : nullptr;
                if (!w || !controleHabilitado(e_, l.nome) || !controleVisivel(e_, l.nome) ||
                    campoValido(e_, l.nome, e_.valor(l.nome)))
                    continue;
                dlg_.pasta(600)->setPaginaAtual(aba + 1);
                w->setFocus();
                return false;
            }
        return true;
    }

    void grava() {
        le();
        if (!camposValidos()) return;
        Tela t(this);
        BOTAOGRAVAR(e_, t, reexecuta_);
    }

    EstadoConfiguracao& e_;
    std::function<void()> reexecuta_;
    dialogos::Dialogo dlg_;
    std::map<std::string, QWidget*> controles_;
    std::map<std::string, QWidget*> rotulos_;  // the label left of a control, hidden with it
    std::map<std::string, Variavel> variaveis_;  // nodes stay put: the fields hold their addresses
    bool mostrado_ = false;
    bool mostrando_ = false;
};

}  // namespace

void mostraDialogoConfiguracao(EstadoConfiguracao& estado, const std::function<void()>& reexecutaSupervisor,
                               const std::function<void(QDialog*)>& aoMostrar) {
    registraModelos();
    Janela j(estado, reexecutaSupervisor);
    j.aoMostrar = aoMostrar;
    j.dialogo().executa();
}

void instalaDialogoConfiguracaoQt(const std::function<void()>& reexecutaSupervisor) {
    ganchosConfiguracao().mostraDialogo = [reexecutaSupervisor](EstadoConfiguracao& e) {
        mostraDialogoConfiguracao(e, reexecutaSupervisor);
    };
}

}  // namespace kel
