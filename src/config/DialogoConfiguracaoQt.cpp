#include "src/config/DialogoConfiguracaoQt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <map>

#include "src/common/Configuracao.h"

#include "src/common/Util.h"
#include "src/common/Versao.h"
#include "src/config/ConfiguraTef.h"
#include "src/config/GravacaoConfiguracao.h"
#include "src/config/LocalizacaoConfiguracao.h"
#include "src/dialogs/Controles.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/Modelos.h"
#include "src/dialogs/Pasta.h"
#include "src/dialogs/SelecaoDados.h"

namespace kel {

namespace {

using dialogos::ControleModelo;
using dialogos::ModeloDialogo;
using T = dialogos::TipoControle;

// One row of a tab: the control id, kind, bound name ("" for buttons and statics) and the
// caption (check boxes) or the label left of it (entries and combos).
struct Linha {
    int id;
    T tipo;
    const char* nome;
    const char* texto;
};

struct Aba {
    const char* modelo;
    const char* rotulo;
    std::vector<Linha> linhas;
};

const std::vector<Aba>& abas() {
    static const std::vector<Aba> a = {
        {"CONFIGCONEXAO", "Conex\xE3o",
         {{4001, T::Entrada, "CNPJ", "CNPJ"},
          {5000, T::Botao, "", "Localizar"},
          {4002, T::Entrada, "Fantasia", "Nome Fantasia"},
          {4003, T::Entrada, "RazaoSocial", "Raz\xE3o Social"},
          {4004, T::Entrada, "Empresa", "Empresa"},
          {4005, T::Entrada, "Filial", "Filial"},
          {4006, T::Combo, "ComboPDV", "PDV"},
          {4007, T::Combo, "ComboPinPad", "Porta PinPad"},
          {4012, T::Marca, "CheckOpenVPN", "Validar CNPJ e PDV na pasta do aplicativo OpenVPN"},
          {4014, T::Entrada, "NumeroSeriePOS", "Numero de Serie POS"},
          {4008, T::Texto, "NomeEmpresa", "Empresa:"},
          {4009, T::Texto, "MostraCNPJ", "CNPJ:"},
          {4010, T::Texto, "Servidor", "Servidor:"},
          {4011, T::Texto, "Porta", "Porta:"}}},
        {"CONFIGAPLICATIVO", "Aplicativo",
         {{4008, T::Marca, "CheckBoxTipoVendaAutomacao", "Obtem automaticamente tipo de venda enviado da Automacao"},
          {3002, T::Marca, "CheckBoxUtilizaACBR", "Utiliza componente ACBR"},
          {3003, T::Marca, "CheckBoxUtilizaSiTef", "Utiliza SiTef"},
          {3005, T::Marca, "CheckBoxGerarAtivo001ComATV", "Gerar arquivo Ativo.001 com campo ATV"},
          {3008, T::Marca, "CheckBoxEnviarCampo729", "Enviar campo 729 = 1"},
          {3009, T::Marca, "CheckBoxEnviarCRLFNoSts", "Enviar CR LF no final do intpos.sts"},
          {3010, T::Marca, "CheckBoxConectarCadaTransacao", "Conectar a cada transacao"},
          {3011, T::Marca, "CheckBoxImprimirTipoVenda", "Imprimir tipo de venda no cupom"},
          {4013, T::Marca, "CheckBoxMatarProcesso", "Encerrar processo preso automaticamente"},
          {4012, T::Marca, "CheckBoxUtilizaNSUPdv", "Utilizar NSU do PDV"},
          {4001, T::Entrada, "TempoImpressao", "Tempo de espera impressao"},
          {4002, T::Entrada, "TempoConexao", "Tempo de espera conexao"},
          {4003, T::Entrada, "TempoTimeOut", "Tempo de time-out da administradora em cada transacao"},
          {4004, T::Entrada, "TempoAprovado", "Tempo de mensagem aprovado"},
          {4014, T::Entrada, "TempoTimeOutCancelar", "Tempo de time-out para cancelar transacao"},
          {4005, T::Entrada, "CaminhoPastaRequisicao", "Pasta de requisicao"},
          {4006, T::Entrada, "CaminhoPastaResposta", "Pasta de resposta"},
          {4009, T::Entrada, "MensagemTEF", "Mensagem da empresa TEF"},
          {4010, T::Entrada, "MensagemPinPad", "Mensagem apresentada durante a captura de dados (CDP)"}}},
        {"CONFIGTRANSACOES", "Transa\xE7\xF5\x65s",
         {{4030, T::Texto, "StatusTEF", "Habilitar TEF no Gerenciador Padrao"},
          {4028, T::Botao, "", "Desabilitar"},
          {4022, T::Marca, "CheckBoxDebitoPreDatado", "Habilitar debito pre-datado"},
          {4023, T::Marca, "CheckBoxCreditoParcelado", "Habilitar credito parcelado"},
          {4003, T::Marca, "CheckBoxRecargaCelular", "Habilitar recarga de celular"},
          {4002, T::Marca, "CheckBoxConsultaSaldo", "Habilitar consulta de saldo"},
          {4006, T::Marca, "CheckBoxSimulacaoCrediario", "Habilitar simulacao de crediario"},
          {4004, T::Marca, "CheckBoxPagamentoConta", "Habilitar pagamento de conta"},
          {4005, T::Botao, "", "Bandeiras..."},
          {4008, T::Marca, "CheckBoxCarteirasDigitais", "Habilitar carteiras digitais"},
          {4011, T::Marca, "CheckBoxUtilizaMaxiFrota", "Utiliza MaxiFrota"},
          {4012, T::Marca, "CheckBoxUtilizaValeCard", "Utiliza ValeCard Frota"},
          {4016, T::Botao, "", "Seleciona Produtos"},
          {4014, T::Marca, "CheckBoxUtilizaTicketCar", "Utiliza TicketCar"},
          {4031, T::Marca, "CheckBoxTaxasMenorCusto", "Habilitar sugestao de menor custo"},
          {4042, T::Marca, "CheckBoxBanrisulCDC", "Habilitar parcelamento CDC (Banrisul)"},
          {4032, T::Entrada, "TaxaDebito", "Taxa para transacoes em debito"},
          {4033, T::Entrada, "TaxaPix", "Taxa para transacoes em pix"},
          {4036, T::Combo, "ComboTipoPix", "Tipo de taxacao para transacoes em pix"},
          {4009, T::Entrada, "ScopeConnectorIP", "IP do Scope Connector"},
          {4020, T::Entrada, "ScopeConnectorPorta", "Porta do Scope Connector"},
          {4025, T::Entrada, "ArmazenamentoVendas", "Limite de armazenamento de vendas em dias"},
          {4038, T::Entrada, "BanrisulDias1aParcela", "Numero de dias para a primeira parcela (Banrisul)"},
          {4040, T::Entrada, "BanrisulIntervaloParcelas", "Intervalo de dias entre parcelas (Banrisul)"},
          {4015, T::Entrada, "SenhaFuncaoEstorno", "Senha da fun\xE7\xE3o de estorno"},
          {4017, T::Botao, "", "Limpar"}}},
        {"CONFIGHARDWARE", "Hardware",
         {{3001, T::Marca, "CheckBoxUtilizaPinPad", "Habilitar uso do Pin-Pad"},
          {3002, T::Marca, "CheckBoxManterPinPadAberto", "PinPad de uso exclusivo"},
          {3003, T::Marca, "CheckBoxPortaPinPadAutomatico", "Obter porta do PinPad automaticamente"},
          {3004, T::Marca, "CheckBoxEnviarMensagemPinPad", "Enviar mensagem para o PinPad"},
          {4001, T::Entrada, "IntervaloEnvioMensagemPinPad", "Intervalo de envio de mensagem para o PinPad"},
          {4025, T::Entrada, "TamanhoReducaoQRCode", "Tamanho a reduzir do QRCode no visor do PinPad"},
          {4009, T::Entrada, "MensagemPadraoPinPad1", "Mensagem padrao com o PinPad em standby - linha 1"},
          {4003, T::Entrada, "MensagemPadraoPinPad2", "Mensagem padrao com o PinPad em standby - linha 2"},
          {4017, T::Botao, "", "Limpar mensagem"}}},
        {"CONFIGLOG", "Log",
         {{4001, T::Marca, "CheckBoxGerarLog", "Gerar LOG do sistema"},
          {4002, T::Marca, "CheckBoxAtivarLogTrace", ""},
          {4010, T::Entrada, "GetCodigoRelatorioWeb", "Codigo para acesso ao Relatorio Web"},
          {4003, T::Entrada, "PastaArquivosControle", "Pasta para arquivos de controle"},
          {4025, T::Entrada, "ArmazenamentoLogs", "Limite de armazenamento de arquivos de log em dias"}}},
    };
    return a;
}

constexpr int kLargura = 760;
constexpr int kAlturaLinha = 24;

// The tab templates laid out one row each: a label column for entries and combos.
void registraModelos() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    for (const Aba& a : abas()) {
        ModeloDialogo m;
        m.nome = a.modelo;
        m.largura = kLargura;
        int y = 8, rotulo = 9000;
        for (const Linha& l : a.linhas) {
            ControleModelo c;
            c.id = l.id;
            c.tipo = l.tipo;
            c.y = y;
            c.h = kAlturaLinha - 2;
            if (l.tipo == T::Marca || l.tipo == T::Botao) {
                c.x = 8;
                c.w = l.tipo == T::Botao ? 160 : kLargura - 16;
                c.texto = l.texto;
            } else {
                ControleModelo r;
                r.id = rotulo++;
                r.x = 8, r.y = y, r.w = 370, r.h = c.h;
                r.texto = l.texto;
                m.controles.push_back(r);
                c.x = 384;
                c.w = kLargura - 392;
            }
            m.controles.push_back(c);
            y += kAlturaLinha;
        }
        m.altura = y + 8;
        dialogos::registraModelo(m);
    }
    ModeloDialogo f;
    f.nome = "FOLDERTEF";
    f.titulo = "Zurivudovud EDO -- CONFIGURADOR ";
    f.largura = kLargura + 16;
    f.altura = 760;
    f.controles = {{600, T::Pasta, 8, 8, kLargura, 680, "", dialogos::Alinhamento::Esquerda, "", false},
                   {4004, T::Texto, 8, 700, 300, 40, "", dialogos::Alinhamento::Esquerda, "", false},
                   {6001, T::Botao, kLargura - 272, 696, 130, 52, "&Ok", dialogos::Alinhamento::Esquerda, "M_SAVE", true},
                   {6002, T::Botao, kLargura - 132, 696, 130, 52, "&Sair", dialogos::Alinhamento::Esquerda, "M_EXIT", true}};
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
            for (const Linha& l : a.linhas)
                if (*l.nome) controles_[l.nome] = p->controle(l.id);
        }
        dlg_.texto(4004)->setTexto("Vers\xE3o: " + RETORNAVERSAOVARARIZIZAVIVIVOR());
        mostra();
        dlg_.botao(6002)->setAcao([this] { dlg_.reject(); });
        dlg_.botao(6001)->setAcao([this] { grava(); });
        pasta->pagina(1)->botao(5000)->setAcao([this] {
            le();
            BOTAOLOCALIZACLIENTE(e_);
            mostra();
        });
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
        if (auto* tc = controles_["CheckBoxUtilizaTicketCar"]) tc->hide();
        if (auto* senha = campo("SenhaFuncaoEstorno")) senha->setMascarada(true);
        // Switching the OpenVPN check off takes the service password.
        if (auto* vpn = qobject_cast<QCheckBox*>(controles_["CheckOpenVPN"]))
            QObject::connect(vpn, &QCheckBox::toggled, vpn, [this, vpn](bool ligado) {
                if (ligado || mostrando_) return;
                if (!senhaDeInstalacaoValida("Desativar valida\xE7\xE3o OpenVPN", kAjusteSenhaDesativarOpenVPN))
                    vpn->setChecked(true);
            });
        // A change of PDV fetches its Shipay data.
        if (auto* pdv = qobject_cast<QComboBox*>(controles_["ComboPDV"]))
            QObject::connect(pdv, &QComboBox::activated, pdv, [this, pdv](int) {
                e_.controles.set("ComboPDV", dialogos::linhasCp(pdv->currentText()));
                OBTEMCLIENTIDPDV(e_);
            });
        // Check boxes that reset other values.
        for (const char* n : {"CheckBoxPagamentoConta", "CheckBoxUtilizaValeCard", "CheckBoxCarteirasDigitais",
                              "CheckBoxTaxasMenorCusto", "CheckBoxEnviarMensagemPinPad"})
            if (auto* c = qobject_cast<QCheckBox*>(controles_[n]))
                QObject::connect(c, &QCheckBox::toggled, c, [this, nome = std::string(n)](bool) {
                    if (mostrando_) return;
                    le();
                    aoMudarControle(e_, nome);
                    mostra();
                });
        // The lookup fills the shop's identity; nobody types it.
        for (const char* n : {"Fantasia", "RazaoSocial", "Empresa", "Filial"})
            if (auto* c = campo(n)) c->setReadOnly(true);
        // Once shown: the lookup with the stored CNPJ.
        dlg_.aoMostrar = [this] {
            if (mostrado_) return;
            mostrado_ = true;
            BOTAOLOCALIZACLIENTE(e_);
            mostra();
            if (aoMostrar) QTimer::singleShot(0, &dlg_, [this] { aoMostrar(&dlg_); });
        };
    }
    std::function<void(QDialog*)> aoMostrar;
    dialogos::Dialogo& dialogo() { return dlg_; }

private:
    dialogos::Entrada* campo(const std::string& n) { return dynamic_cast<dialogos::Entrada*>(controles_[n]); }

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
                en->setMaxLength(static_cast<int>(Transform(0.0, picture).size()));
            }
        } else {
            var.texto = v.texto();
            if (religa) en->liga(&var.texto, picture);
        }
        if (!religa) en->atualiza();
    }

    // The state into the controls.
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
                else itens = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"};
                for (const auto& i : itens) cb->addItem(dialogos::linhasQt(i));
                cb->setCurrentIndex(cb->findText(dialogos::linhasQt(Trim(v.texto()))));
            } else if (auto* en = dynamic_cast<dialogos::Entrada*>(w)) {
                liga(en, nome, v);
            } else if (auto* t = dynamic_cast<dialogos::Texto*>(w)) {
                if (nome == "StatusTEF") t->setTexto(v.logico() ? "HABILITADO" : "DESABILITADO");
                else t->setTexto(Trim(v.texto()));
            }
        }
        if (auto* c = qobject_cast<QCheckBox*>(controles_["CheckBoxAtivarLogTrace"]))
            c->setText(dialogos::linhasQt(legendaTrace(e_.codigoBackEnd)));
        if (auto* b = dlg_.pasta(600)->pagina(3)->botao(4028))
            b->setTexto(e_.marcado("StatusTEF") ? "Desabilitar" : "Habilitar");
        const bool scope = backEndMostraCamposScope(e_.codigoBackEnd);
        for (const char* n : {"Filial", "Porta", "CheckOpenVPN", "CheckBoxManterPinPadAberto", "GetCodigoRelatorioWeb"})
            if (controles_[n]) controles_[n]->setVisible(scope);
        if (controles_["NumeroSeriePOS"]) controles_["NumeroSeriePOS"]->setVisible(backEndConnectyPay(e_.codigoBackEnd));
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
            if (QWidget* w = j->controles_[controle]) w->setFocus();
        }
        void fecha() override { j->dlg_.accept(); }
    };

    // The first field whose check fails keeps the dialog on it; nothing is saved.
    bool camposValidos() {
        for (int aba = 0; aba < static_cast<int>(abas().size()); ++aba)
            for (const Linha& l : abas()[aba].linhas) {
                QWidget* w = *l.nome ? controles_[l.nome] : nullptr;
                if (!w || !w->isEnabled() || campoValido(e_, l.nome, e_.valor(l.nome))) continue;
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
