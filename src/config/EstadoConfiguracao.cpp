/*
 * Loads the dialog's state from the settings and answers questions about it by control name. One
 * static table ties control names to a section, a key and a label; carregaEstadoConfiguracao walks
 * it once to fill the named values, then derives the control folder and the marked lists from
 * them. After that, aoMudarControle changes dependent values when a control changes, while the
 * functions for enabling, visibility, focus, pictures and validity only read the state. They all
 * rely on the same spelling of the names, and a name without a rule falls through to a default
 * answer.
 */
#include "src/config/EstadoConfiguracao.h"

#include <algorithm>
#include <map>

#include "platform/win/Ini.h"
#include "src/app/RelatorioWeb.h"
#include "src/common/ChavesConfiguracao.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Util.h"
#include "src/common/UtilSistema.h"
#include "src/dialogs/Bandeiras.h"
#include "src/scope/ScopeIni.h"
#include "src/sitef/SitefIni.h"

namespace kel {

namespace {

// Static storage matters here: valor() hands out a reference to this object for unknown names, so
// it must outlive every caller.
const Valor kNulo;
const char* kPastaControlePadrao = "C:\\Kelvoran\\";

}  // namespace

// Each row holds the tab number from 0 to 4, the control name, the section, the key and the label.
// Row order is the order in which values are loaded and alteracoes is filled. An empty label keeps
// the control out of alteracoes, though its value is still loaded. "*trace*" is a marker that the
// load replaces with the text from legendaTrace.
const std::vector<ControleConfiguracao>& controlesConfiguracao() {
    static const std::vector<ControleConfiguracao> t = {
        {0, "CNPJ", "CNXSRV", "CNPJ", "CNPJ"},
        {0, "Fantasia", "CNXSRV", "Fantasia", ""},
        {0, "RazaoSocial", "CNXSRV", "RazaoSocial", ""},
        {0, "Empresa", "CNXSRV", "Empresa", ""},
        {0, "Filial", "CNXSRV", "Filial", ""},
        {0, "ComboPDV", "CNXSRV", "PDV", "PDV"},
        {0, "ComboPinPad", "CNXSRV", "PinPad", "Porta PinPad"},
        {0, "CheckOpenVPN", "CNXSRV", "ValidaOpenVPN", "Validar CNPJ e PDV na pasta do aplicativo OpenVPN"},
        {0, "NumeroSeriePOS", "CNXSRV", "NumeroSeriePOS", "Numero de Serie POS"},
        {0, "Servidor", "CNXSRV", "Servidor", ""},
        {0, "Porta", "CNXSRV", "PortaServidor", ""},

        {1, "CheckBoxTipoVendaAutomacao", "PRN", "TipoVendaAutomacao",
         "Obtem automaticamente tipo de venda enviado da Automacao"},
        {1, "CheckBoxUtilizaACBR", "PRN", "UtilizaACBR", "Utiliza componente ACBR"},
        {1, "CheckBoxUtilizaSiTef", "PRN", "UtilizaSiTef", "Utiliza SiTef"},
        {1, "CheckBoxGerarAtivo001ComATV", "PRN", "GerarAtivo001ComATV", "Gerar arquivo Ativo.001 com campo ATV"},
        {1, "CheckBoxEnviarCampo729", "PRN", "EnviarCampo729", "Enviar campo 729 = 1"},
        {1, "CheckBoxEnviarCRLFNoSts", "PRN", "EnviarCRLFNoSts", "Enviar CR LF no final do intpos.sts"},
        {1, "CheckBoxConectarCadaTransacao", "PRN", "ConectarCadaTransacao", "Conectar a cada transacao"},
        {1, "CheckBoxImprimirTipoVenda", "PRN", "ImprimirTipoVenda", "Imprimir tipo de venda no cupom"},
        {1, "CheckBoxMatarProcesso", "PRN", "MatarProcesso", "Encerrar processo preso automaticamente"},
        {1, "CheckBoxUtilizaNSUPdv", "PRN", "UtilizaNSUPdv", "Utilizar NSU do PDV"},
        {1, "TempoImpressao", "PRN", "TimeWaitImpressao", "Tempo de espera impressao"},
        {1, "TempoConexao", "PRN", "TimeWaitConexao", "Tempo de espera conexao"},
        {1, "TempoTimeOut", "PRN", "TimeWaitTimeOutAdm", "Tempo de time-out da administradora em cada transacao"},
        {1, "TempoAprovado", "PRN", "TimeWaitAprovado", "Tempo de mensagem aprovado"},
        {1, "TempoTimeOutCancelar", "PRN", "TimeWaitTimeOutCanc", "Tempo de time-out para cancelar transacao"},
        {1, "CaminhoPastaRequisicao", "PRN", "PathREQ", "Pasta de requisicao"},
        {1, "CaminhoPastaResposta", "PRN", "PathRESP", "Pasta de resposta"},
        {1, "MensagemTEF", "PRN", "MensagemTEF", "Mensagem da empresa TEF"},
        {1, "MensagemPinPad", "PRN", "MensagemPinPad", "Mensagem apresentada durante a captura de dados (CDP)"},

        {2, "StatusTEF", "PRN", "HabilitarTEF", "Habilitar TEF no Gerenciador Padrao"},
        {2, "CheckBoxDebitoPreDatado", "PRN", "DebitoPreDatado", "Habilitar debito pre-datado"},
        {2, "CheckBoxCreditoParcelado", "PRN", "CreditoParcelado", "Habilitar credito parcelado"},
        {2, "CheckBoxRecargaCelular", "PRN", "RecargaCelular", "Habilitar recarga de celular"},
        {2, "CheckBoxConsultaSaldo", "PRN", "ConsultaSaldo", "Habilitar consulta de saldo"},
        {2, "CheckBoxSimulacaoCrediario", "PRN", "SimulacaoCrediario", "Habilitar simulacao de crediario"},
        {2, "CheckBoxPagamentoConta", "PRN", "PagamentoConta", "Habilitar pagamento de conta"},
        {2, "CheckBoxCarteirasDigitais", "PRN", "CarteirasDigitais", "Habilitar carteiras digitais"},
        {2, "CheckBoxUtilizaMaxiFrota", "PRN", "UtilizaMaxiFrota", "Utiliza MaxiFrota"},
        {2, "CheckBoxUtilizaValeCard", "PRN", "UtilizaValeCard", "Utiliza ValeCard Frota"},
        {2, "CheckBoxUtilizaTicketCar", "PRN", "UtilizaTicketCar", "Utiliza TicketCar"},
        {2, "CheckBoxTaxasMenorCusto", "PRN", "TaxasMenorCusto", "Habilitar sugestao de menor custo"},
        {2, "CheckBoxBanrisulCDC", "PRN", "BanrisulCDC", "Habilitar parcelamento CDC (Banrisul)"},
        {2, "TaxaDebito", "PRN", "TaxaDebito", "Taxa para transacoes em debito"},
        {2, "TaxaPix", "PRN", "TaxaPix", "Taxa para transacoes em pix"},
        {2, "ComboTipoPix", "PRN", "TipoPix", "Tipo de taxacao para transacoes em pix"},
        {2, "ScopeConnectorIP", "PRN", "ScopeConnectorIP", "IP do Scope Connector"},
        {2, "ScopeConnectorPorta", "PRN", "ScopeConnectorPorta", "Porta do Scope Connector"},
        {2, "ArmazenamentoVendas", "PRN", "ArmazenamentoVendas", "Limite de armazenamento de vendas em dias"},
        {2, "BanrisulDias1aParcela", "PRN", "Banrisul1aParcela", "Numero de dias para a primeira parcela (Banrisul)"},
        {2, "BanrisulIntervaloParcelas", "PRN", "BanrisulIntervalo", "Intervalo de dias entre parcelas (Banrisul)"},
        {2, "SenhaFuncaoEstorno", "PRN", "SenhaEstorno", ""},

        {3, "CheckBoxUtilizaPinPad", "PRN", "PinPadHabilitado", "Habilitar uso do Pin-Pad"},
        {3, "CheckBoxManterPinPadAberto", "PRN", "ComPPAberta", "PinPad de uso exclusivo"},
        {3, "CheckBoxPortaPinPadAutomatico", "PRN", "PortaPPAutomatico", "Obter porta do PinPad automaticamente"},
        {3, "CheckBoxEnviarMensagemPinPad", "PRN", "EnviarMensagemPP", "Enviar mensagem para o PinPad"},
        {3, "IntervaloEnvioMensagemPinPad", "PRN", "IntervaloEnvioMsgPP", "Intervalo de envio de mensagem para o PinPad"},
        {3, "TamanhoReducaoQRCode", "PRN", "TamanhoReducaoQRCode", "Tamanho a reduzir do QRCode no visor do PinPad"},
        {3, "MensagemPadraoPinPad1", "PRN", "MensagemPadraoPinPad1", "Mensagem padrao com o PinPad em standby - linha 1"},
        {3, "MensagemPadraoPinPad2", "PRN", "MensagemPadraoPinPad2", "Mensagem padrao com o PinPad em standby - linha 2"},

        {4, "CheckBoxGerarLog", "PRN", "GerarLog", "Gerar LOG do sistema"},
        {4, "CheckBoxAtivarLogTrace", "PRN", "AtivarLogTrace", "*trace*"},
        {4, "GetCodigoRelatorioWeb", "PRN", "CodigoRelatorioWeb", "Codigo para acesso ao Relatorio Web"},
        {4, "ArmazenamentoLogs", "PRN", "ArmazenamentoLogs", "Limite de armazenamento de arquivos de log em dias"},
    };
    return t;
}

// Exact, case-sensitive search. The pointer refers to the static table, so it stays valid and must
// not be freed. Null comes back for names outside the table, including "PastaArquivosControle",
// which the load adds to the state separately.
const ControleConfiguracao* controleConfiguracao(const std::string& nome) {
    for (const auto& c : controlesConfiguracao())
        if (nome == c.nome) return &c;
    return nullptr;
}

bool backEndConnectyPay(int codigo) { return codigo == 3 || codigo == 4; }
// Wider than backEndConnectyPay: codes 3 and 4 pass as well as kBackEndScope.
bool backEndMostraCamposScope(int codigo) { return codigo == kBackEndScope || backEndConnectyPay(codigo); }

std::string legendaTrace(int codigoBackEnd) {
    // The accented letters are written as single-byte Windows-1252 escapes, so the text does not
    // depend on the encoding of the source file. It is not UTF-8.
    return codigoBackEnd == kBackEndSitef ? "Ativar log da comunica\xE7\xE3o com o SITEF"
                                          : "Ativar linhas de Log Trace do Scope";
}

// Never fails: a name absent from controles yields the shared kNulo, so a misspelt name looks like
// an unset value instead of raising an error.
const Valor& EstadoConfiguracao::valor(const std::string& nome) const {
    const Valor* v = controles.find(nome);
    return v ? *v : kNulo;
}
// A value that is not text gives an empty string, not its digits, so numeric controls must be read
// through numero().
std::string EstadoConfiguracao::texto(const std::string& nome) const {
    const Valor& v = valor(nome);
    return v.isTexto() ? v.texto() : std::string();
}
bool EstadoConfiguracao::marcado(const std::string& nome) const { return valor(nome).logico(); }
double EstadoConfiguracao::numero(const std::string& nome) const { return valor(nome).numero(); }

// Reads codigos as fixed-width slices and puts "*" in the first column of each row whose second
// column equals the code. With width 3, "010003" marks the rows numbered 10 and 3. Codes with no
// matching row are ignored, and a repeated code changes nothing further. digitos must be above
// zero, since it is also the loop step.
Lista marcaCodigos(Lista tabela, const std::string& codigos, int digitos) {
    // The bound is written as a sum because subtracting the width from an unsigned size would wrap
    // around on a short string. An incomplete tail is dropped: "01000" with width 3 yields only
    // 010.
    for (std::size_t i = 0; i + static_cast<std::size_t>(digitos) <= codigos.size(); i += digitos) {
        const std::string parte = codigos.substr(i, digitos);
        // Blank or damaged slices are skipped here, which also keeps std::stod from throwing on
        // text without digits.
        if (parte.find_first_not_of("0123456789") != std::string::npos) continue;
        const double codigo = std::stod(parte);
        for (Valor& linha : tabela) {
            Lista& l = linha.lista();
            if (l.size() >= 2 && l[1].numero() == codigo) l[0] = Valor("*");
        }
    }
    return tabela;
}

EstadoConfiguracao carregaEstadoConfiguracao() {
    EstadoConfiguracao e;
    // Must be read before the loop: the trace label and, further down, the choice of settings file
    // both depend on it.
    e.codigoBackEnd = static_cast<int>(config::numero("CNXSRV", "StatusTef", "0"));
    for (const ControleConfiguracao& c : controlesConfiguracao()) {
        // A key that is not registered gives null and is then handled as plain text, with no
        // default and no padding.
        const chaves::Chave* k = chaves::busca(c.secao, c.chave);
        std::optional<std::string> padrao;
        if (k && k->padraoTela) padrao = k->padraoTela;
        // The default for this key comes from the installation settings and replaces any default
        // registered for the key.
        if (std::string(c.chave) == "CodigoRelatorioWeb")
            padrao = instalacao::valor(kAjusteCodigoRelatorioWeb, kPadraoCodigoRelatorioWeb);
        Valor v;
        const chaves::Forma forma = k ? k->forma : chaves::Forma::Texto;
        if (forma == chaves::Forma::Flag) {
            v = config::flagS(c.secao, c.chave, padrao);
        } else if (forma == chaves::Forma::Numero) {
            // k can be used without a check because the Numero form is only reached when the key
            // was found; a null k has already been turned into Texto.
            v = Valor(config::numero(c.secao, c.chave, padrao), k->decimais);
        } else {
            std::string t = config::ler(c.secao, c.chave, padrao);
            // A negative width means the text has no fixed size and is kept as read.
            if (k && k->largura >= 0) t = PadR(t, static_cast<std::size_t>(k->largura));
            v = t;
        }
        e.controles.set(c.nome, v);
        if (*c.rotulo) {
            // Stores the value as loaded next to the control name and label, so later edits in
            // controles leave this entry with the starting value.
            const std::string rotulo = std::string(c.rotulo) == "*trace*" ? legendaTrace(e.codigoBackEnd) : c.rotulo;
            e.alteracoes.push_back({v, c.nome, rotulo});
        }
    }

    // The list starts with the saved PDV as its only entry, even when that text is blank.
    e.pdvs = {e.texto("ComboPDV")};

    // The control folder lives in the back-end's own file; reading it writes the default.
    const bool sitef = e.codigoBackEnd == kBackEndSitef;
    // Every code other than SiTef, including 3, 4 and unknown ones, uses the Scope file. The
    // section and key below must follow the same choice.
    const win::TIni ini(sitef ? ARQUIVOCLISITEFINI() : ARQUIVOSCOPEINI(), true);
    const std::string pasta = sitef ? ini.Get("CliSiTef", "DiretorioTrace", kPastaControlePadrao)
                                    : ini.Get("SCOPEAPI", "ArqControlPath", kPastaControlePadrao);
    e.controles.set("PastaArquivosControle", PadR(pasta, 100));

    // Has to come after the loop, because the check boxes are read from the values just loaded.
    // Card brand codes are 3 digits wide and ValeCard product codes 2. With the box off the list
    // is left empty and the saved codes are not read.
    e.bandeiras = e.marcado("CheckBoxPagamentoConta")
                      ? marcaCodigos(LISTABANDEIRAS(), config::texto("PRN", "Bandeiras"), 3)
                      : Lista{};
    e.produtos.set("ValeCard", e.marcado("CheckBoxUtilizaValeCard")
                                   ? marcaCodigos(LISTAPRODUTOSVALECARD(), config::texto("PRODLIST", "ValeCard"), 2)
                                   : Lista{});
    return e;
}

// Call this after the new value is in controles, since it reads the state and not an argument.
// Values set here do not trigger further calls, so each branch has to reset everything that
// depends on it.
void aoMudarControle(EstadoConfiguracao& e, const std::string& nome) {
    const bool ligado = e.marcado(nome);
    if (nome == "CheckBoxPagamentoConta") {
        // Ticking the box again brings the table as LISTABANDEIRAS gives it; the saved codes are
        // not applied a second time, unlike at load.
        e.bandeiras = ligado ? LISTABANDEIRAS() : Lista{};
    } else if (nome == "CheckBoxUtilizaValeCard") {
        e.produtos.set("ValeCard", ligado ? LISTAPRODUTOSVALECARD() : Lista{});
    } else if (nome == "CheckBoxCarteirasDigitais" && !ligado) {
        // Blanks of fixed width, not an empty string; campoValido trims before testing, so they
        // still count as not filled in. The five blanks match the five-digit picture of the port.
        e.controles.set("ScopeConnectorIP", std::string(15, ' '));
        e.controles.set("ScopeConnectorPorta", std::string(5, ' '));
    } else if (nome == "CheckBoxTaxasMenorCusto" && !ligado) {
        e.controles.set("ComboTipoPix", std::string());
        // Zeroes the rate but keeps its number of decimals, so the field's format survives the
        // reset.
        e.controles.set("TaxaDebito", Valor(0.0, e.valor("TaxaDebito").decimais()));
        e.controles.set("TaxaPix", Valor(0.0, e.valor("TaxaPix").decimais()));
    } else if (nome == "CheckBoxEnviarMensagemPinPad" && !ligado) {
        e.controles.set("IntervaloEnvioMensagemPinPad", Valor(0.0, 0));
    } else if (nome == "ComboTipoPix") {
        // The same number means different things under each type: 2.50 may be a percentage or a
        // fixed amount. The old rate is therefore dropped whenever the type changes.
        e.controles.set("TaxaPix", Valor(0.0, e.valor("TaxaPix").decimais()));
    }
}

// The map pairs a control with the one check box that must be ticked for it. Rules that are
// inverted, need two boxes or depend on the back end are handled ahead of it, and a name found
// nowhere is enabled. The lookup goes one level only and does not check whether the box itself is
// enabled.
bool controleHabilitado(const EstadoConfiguracao& e, const std::string& nome) {
    static const std::map<std::string, const char*> porCaixa = {
        {"BotaoBandeiras", "CheckBoxPagamentoConta"},
        {"BotaoProdutos", "CheckBoxUtilizaValeCard"},
        {"TaxaDebito", "CheckBoxTaxasMenorCusto"},
        {"TaxaPix", "CheckBoxTaxasMenorCusto"},
        {"ComboTipoPix", "CheckBoxTaxasMenorCusto"},
        {"ScopeConnectorIP", "CheckBoxCarteirasDigitais"},
        {"ScopeConnectorPorta", "CheckBoxCarteirasDigitais"},
        {"CheckBoxManterPinPadAberto", "CheckBoxUtilizaPinPad"},
        {"CheckBoxPortaPinPadAutomatico", "CheckBoxUtilizaPinPad"},
        {"CheckBoxEnviarMensagemPinPad", "CheckBoxUtilizaPinPad"},
        {"TamanhoReducaoQRCode", "CheckBoxUtilizaPinPad"},
    };
    // Inverted rule: the port can be chosen by hand only while automatic detection is off.
    if (nome == "ComboPinPad") return !e.marcado("CheckBoxPortaPinPadAutomatico");
    // Needs both boxes: the message box can stay ticked while the PinPad box is cleared, and the
    // interval must then be disabled too.
    if (nome == "IntervaloEnvioMensagemPinPad")
        return e.marcado("CheckBoxUtilizaPinPad") && e.marcado("CheckBoxEnviarMensagemPinPad");
    if (nome == "NumeroSeriePOS") return backEndConnectyPay(e.codigoBackEnd);
    const auto it = porCaixa.find(nome);
    return it == porCaixa.end() || e.marcado(it->second);
}

bool controleVisivel(const EstadoConfiguracao& e, const std::string& nome) {
    // only SiTef goes without them: a code the dialog does not know leaves them as they are
    if (nome == "Filial" || nome == "Porta" || nome == "CheckOpenVPN" || nome == "CheckBoxManterPinPadAberto" ||
        nome == "GetCodigoRelatorioWeb")
        return e.codigoBackEnd != kBackEndSitef;
    if (nome == "NumeroSeriePOS") return backEndConnectyPay(e.codigoBackEnd);
    // Appears exactly when ComboPinPad is disabled by controleHabilitado, as both follow the same
    // box.
    if (nome == "PortaInfo") return e.marcado("CheckBoxPortaPinPadAutomatico");
    // Controls are visible unless a rule says otherwise. The TicketCar box is hidden for every
    // back end, yet its value is still loaded into the state.
    return nome != "CheckBoxUtilizaTicketCar";
}

// Returns the control that should receive the focus, or an empty string to leave it where it is.
// For check boxes this happens only on ticking, which is also what enables the target field.
std::string focoAoMudar(const EstadoConfiguracao& e, const std::string& nome) {
    // Tested before the tick check because this combo holds text, not a yes/no value.
    if (nome == "ComboTipoPix") return "TaxaPix";
    if (!e.marcado(nome)) return {};
    if (nome == "CheckBoxCarteirasDigitais") return "ScopeConnectorIP";
    if (nome == "CheckBoxTaxasMenorCusto") return "TaxaDebito";
    if (nome == "CheckBoxEnviarMensagemPinPad") return "IntervaloEnvioMensagemPinPad";
    return {};
}

// Completes the shared list in place with COM1 to COM9, so those can be chosen even if they were
// not detected. The search before each insertion keeps repeated calls from adding duplicates.
std::vector<std::string>& ARRAYPORTASSERIAIS() {
    std::vector<std::string>& portas = ARRAYPORTASSERIAISWINDOWS();
    for (int n = 1; n <= 9; ++n) {
        const std::string nome = "COM" + std::to_string(n);
        if (std::find(portas.begin(), portas.end(), nome) == portas.end()) portas.push_back(nome);
    }
    // The order is by text, not by number: COM10 comes before COM2.
    std::sort(portas.begin(), portas.end());
    return portas;
}

std::vector<std::string> portasDoCombo(const std::string& portaAtual) {
    // Works on a copy, so a saved port that is no longer present is offered in this combo without
    // entering the shared list. It goes at the end, after the sorted ports; a blank port adds
    // nothing.
    std::vector<std::string> itens = ARRAYPORTASSERIAIS();
    const std::string atual = Trim(portaAtual);
    if (!atual.empty() && std::find(itens.begin(), itens.end(), atual) == itens.end()) itens.push_back(atual);
    return itens;
}

// The match is exact after trimming. "Percentual" allows up to 99.99 and "Valor fixo" up to
// 999.99. Any other text, including the empty type left when the lowest-cost box is cleared, gets
// "@Z", which shows a zero as blank.
std::string pictureTaxaPix(const std::string& tipo) {
    const std::string t = Trim(tipo);
    if (t == "Percentual") return "99.99%";
    if (t == "Valor fixo") return "@E 999.99";
    return "@Z";
}

std::string pictureControle(const EstadoConfiguracao& estado, const std::string& nome) {
    static const std::map<std::string, std::string> pictures = {
        {"CNPJ", "99.999.999/9999-99"},
        {"Fantasia", "@!"},
        {"RazaoSocial", "@!"},
        {"Empresa", "@!"},
        {"Filial", "9999"},
        {"TempoImpressao", "99999"},
        {"TempoConexao", "99999"},
        {"TempoTimeOut", "99999"},
        {"TempoAprovado", "99999"},
        {"TempoTimeOutCancelar", "99999"},
        {"MensagemTEF", "@!"},
        {"MensagemPinPad", "@!"},
        {"TaxaDebito", "99.99%"},
        {"ScopeConnectorIP", "@!"},
        {"ScopeConnectorPorta", "99999"},
        {"ArmazenamentoVendas", "99"},
        {"BanrisulDias1aParcela", "99"},
        {"BanrisulIntervaloParcelas", "99"},
        {"SenhaFuncaoEstorno", "@!K"},
        {"IntervaloEnvioMensagemPinPad", "99"},
        {"TamanhoReducaoQRCode", "99"},
        {"MensagemPadraoPinPad1", "@K"},
        {"MensagemPadraoPinPad2", "@K"},
        {"ArmazenamentoLogs", "999"},
    };
    // Kept out of the map because its picture changes with the selected type, so it must be asked
    // for again after ComboTipoPix changes.
    if (nome == "TaxaPix") return pictureTaxaPix(estado.texto("ComboTipoPix"));
    const auto it = pictures.find(nome);
    return it == pictures.end() ? std::string() : it->second;
}

// The value under test is passed separately, while the check boxes it depends on come from estado.
// The candidate therefore need not be stored first, but the boxes must be up to date. Names
// without a rule are accepted.
bool campoValido(const EstadoConfiguracao& estado, const std::string& nome, const Valor& valor) {
    const double n = valor.numero();
    // Both ends are included: 15 and 180 pass, 14 and 181 do not.
    if (nome == "TempoTimeOut") return n >= 15 && n <= 180;
    if (nome == "ArmazenamentoVendas") return n >= 30 && n <= 90;
    if (nome == "BanrisulDias1aParcela" || nome == "BanrisulIntervaloParcelas" || nome == "TamanhoReducaoQRCode" ||
        nome == "ArmazenamentoLogs")
        return n >= 0;
    // A rate must be above zero only while the box is ticked. With it cleared, aoMudarControle has
    // set the rates to 0, and that zero has to pass.
    if (nome == "TaxaDebito" || nome == "TaxaPix") return !estado.marcado("CheckBoxTaxasMenorCusto") || n > 0;
    // Uses the same pair of boxes as controleHabilitado, so a disabled interval is never rejected:
    // 0 passes with either box off and fails with both on.
    if (nome == "IntervaloEnvioMensagemPinPad")
        return !(estado.marcado("CheckBoxUtilizaPinPad") && estado.marcado("CheckBoxEnviarMensagemPinPad")) || n > 0;
    if (nome == "MensagemPinPad") return !Trim(valor.texto()).empty();
    if (nome == "ScopeConnectorIP" || nome == "ScopeConnectorPorta")
        return !estado.marcado("CheckBoxCarteirasDigitais") || !Trim(valor.isTexto() ? valor.texto() : "").empty();
    return true;
}

}  // namespace kel
