// The configuration dialog's state, without Qt: the value every control shows (read from
// the store with the dialog's defaults when the tabs are built), the change records that
// the save compares against, the brand and product choices, the back-end code, the soft
// descriptor and the Shipay data the client lookup fills. The Qt dialog binds its controls
// to `controles` by name; the save (GravacaoConfiguracao.h) works on this state alone.
//
// Thread: GUI thread, like every reader of the store. Failures: a missing key shows its
// default; nothing is raised.
#pragma once
#include <string>
#include <vector>

#include "src/common/Valor.h"

namespace kel {

// One change record: the value shown when the tab was built, the control, the log label.
struct RegistroAlteracao {
    Valor anterior;
    std::string controle;
    std::string rotulo;
};

struct DadosShipay {
    std::string accessKey;
    std::string secretKey;
    std::string clientCod;  // the client's code at the service
    std::string clientId;   // the Shipay client id of the chosen PDV
    bool habilitado = false;
};

// One control bound to a store key: its tab (0 "Conexão" .. 4 "Log"), name, key and label
// ("" when the control has no change record).
struct ControleConfiguracao {
    int aba;
    const char* nome;
    const char* secao;
    const char* chave;
    const char* rotulo;
};

// The controls bound to store keys, in tab order and, within a tab, in the order of their
// change records.
const std::vector<ControleConfiguracao>& controlesConfiguracao();
// The entry of a control, or nullptr.
const ControleConfiguracao* controleConfiguracao(const std::string& nome);

// The back-end codes (StatusTef).
inline constexpr int kBackEndScope = 0;
inline constexpr int kBackEndSitef = 1;
bool backEndConnectyPay(int codigo);  // 3 and 4
// The back-end shows branch, server port, OpenVPN box, exclusive PIN pad and web-report code
// (Scope and ConnectyPay).
bool backEndMostraCamposScope(int codigo);
// The trace check box's caption for a back-end.
std::string legendaTrace(int codigoBackEnd);

struct EstadoConfiguracao {
    OrderedMap<Valor> controles;  // text, logical or number, by control name
    std::vector<RegistroAlteracao> alteracoes;
    Lista bandeiras;              // rows {mark, code, name}; mark "*" when chosen
    OrderedMap<Lista> produtos;   // "ValeCard" => rows like the brands'
    int codigoBackEnd = kBackEndScope;
    std::string softDescriptor = std::string(40, ' ');
    DadosShipay shipay;
    bool localizado = false;      // a client lookup succeeded
    std::vector<std::string> pdvs;  // the PDV combo's items (the stored PDV until a lookup)

    const Valor& valor(const std::string& nome) const;  // Nulo when the control is missing
    std::string texto(const std::string& nome) const;
    bool marcado(const std::string& nome) const;
    double numero(const std::string& nome) const;
};

// The state as the tabs show it: every bound control from the store with the dialog's
// defaults (texts padded to their width), the change records, the stored brand and product
// choices, the back-end code from [CNXSRV] StatusTef and the control folder of the
// back-end's own ini file (written there, "C:\Kelvoran\", when the key is missing).
EstadoConfiguracao carregaEstadoConfiguracao();

// Marked lists from stored codes: the full table with "*" on every row whose code, read
// `digitos` characters at a time from `codigos`, it holds; unknown codes are skipped.
Lista marcaCodigos(Lista tabela, const std::string& codigos, int digitos);

// Which controls are enabled and which are shown, from the values the dialog holds now:
// the PIN-pad port combo only while the port is not found automatically (the hint picture
// "PortaInfo" shows while it is); the selection buttons "BotaoBandeiras" and "BotaoProdutos"
// while bill payment and ValeCard are on; the rates and the PIX kind while the lowest-cost
// suggestion is on; the connector's address and port while wallets are on; the PIN pad's
// options while it is in use (the message interval only while messages are on too); the
// serial number for ConnectyPay only. Branch, server port, OpenVPN box, exclusive PIN pad
// and web-report code are hidden for SiTef, which has none of them; TicketCar never shows.
// Other controls: enabled and shown.
bool controleHabilitado(const EstadoConfiguracao& estado, const std::string& nome);
bool controleVisivel(const EstadoConfiguracao& estado, const std::string& nome);
// The control that takes the focus once `nome` changed ("" none): the connector's address
// when wallets go on, the debit rate when the lowest cost goes on, the interval when
// PIN-pad messages go on, the PIX rate when its kind changes.
std::string focoAoMudar(const EstadoConfiguracao& estado, const std::string& nome);

// What a check box's change does to the other values, once the box shows its new state:
// bill payment and ValeCard reload their lists (full and unmarked when on, empty when off);
// wallets off clear the connector's address and port; lowest cost off clears the PIX kind
// and both rates; PIN-pad messages off set the interval to 0; a new PIX kind sets the PIX
// rate to 0 (its picture follows the kind). Other controls: nothing.
void aoMudarControle(EstadoConfiguracao& estado, const std::string& nome);

// The serial-port list (src/common/UtilSistema.h) with "COM1" to "COM9" added where missing,
// sorted as text. The additions stay in that shared list: the PIN-pad search probes them too.
std::vector<std::string>& ARRAYPORTASSERIAIS();
// The PIN-pad port combo's items: the port list, and the port shown when the list lacks it
// (a port stored on another machine is kept rather than blanked by the save).
std::vector<std::string> portasDoCombo(const std::string& portaAtual);

// The picture of an entry field (its mask and functions, as Transform takes them); "" for
// none. The PIX rate's follows its kind.
std::string pictureControle(const EstadoConfiguracao& estado, const std::string& nome);
// "99.99%" for "Percentual", "@E 999.99" for "Valor fixo", "@Z" without a kind.
std::string pictureTaxaPix(const std::string& tipo);

// The check a field runs when it is left: true when `valor` may stay. Fields without a
// check always pass. `estado` gives the switches a check depends on (lowest-cost rates,
// PIN-pad message interval).
bool campoValido(const EstadoConfiguracao& estado, const std::string& nome, const Valor& valor);

}  // namespace kel
