#include "src/app/Ligacoes.h"

#include "src/app/Timers.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/central/BancoCentral.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/OperadorQt.h"
#include "src/pdv/ConfirmacaoPdv.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/ComprovantesScope.h"
#include "src/scope/ConexaoScope.h"
#include "src/scope/IniciaScope.h"
#include "src/scope/PinPadScope.h"
#include "src/scope/QrCode.h"
#include "src/scope/ScopeApi.h"
#include "src/scope/ScopeRetornos.h"
#include "src/scope/ShellScope.h"
#include "src/supervisor/Supervisor.h"
#include "src/tabelas/TabelasVendas.h"
#include "src/wallet/ClienteShipay.h"
#include "src/wallet/PinPadCarteira.h"
#include "src/wallet/TransacaoShipay.h"

namespace kel {

void LIGASUBSISTEMAS() {
    // Each subsystem adds its own lines here, for example:
    //   ganchosPdv().venda = PROCESSATRANSACAODEVENDA;
    //   ganchosApp().validaConexaoCliente = VALIDACONEXAODOCLIENTE;
    //   ganchosTimers().exibeMensagemNoPinPadScope = EXIBEMENSAGEMNOPINPAD;
    // Until then the defaults of GanchosApp stand, and commands without a handler are
    // consumed without an answer.

    // The operator: the Qt dialogs and the transaction screen behind the plain interfaces.
    instalaOperadorQt();

    // The SQL driver: the start-up goes on only when it loads.
    ganchosApp().inicializaDriverQvdbc = INICIALIZADRIVERQVDBC;

    // Start-up supervisor.
    ganchosApp().validaConexaoCliente = [](bool lForcar) { return VALIDACONEXAODOCLIENTE(lForcar); };
    ganchosApp().clienteValidado = CLIENTEVALIDADO;
    ganchosApp().sistemaConectado = SISTEMACONECTADO;
    ganchosApp().tentativasConexaoEsgotadas = TENTATIVASCONEXAOESGOTADAS;
    ganchosApp().reconectarSistema = RECONECTARSISTEMA;
    ganchosSupervisor().desconectaBanco = DESCONECTABANCO;

    // Scope back-end: start-up, its last open error, the PIN-pad idle message.
    ganchosSupervisor().inicializaComunicacaoScope = INICIALIZACOMUNICACAOSCOPE;
    ganchosSupervisor().pegaUltimoErroTef = PEGAULTIMOERROTEF;
    ganchosSupervisor().pegaMensagemErroScope = [](int nErro) { return PEGAMENSAGEMERROSCOPE(nErro); };
    ganchosTimers().exibeMensagemNoPinPadScope = [](const std::string& cTexto) { EXIBEMENSAGEMNOPINPAD(cTexto); };
    ganchosDialogos().pegaUltimaMensagemConfirmacao = PEGAULTIMAMENSAGEMCONFIRMACAO;
    ganchosShellScope().setaIconeTray = SETAICONETRAY;

    // The sales tables, opened at start-up.
    ganchosApp().abreTabelas = VARARIZIZAVIVIVOR_ABRETABELAS;

    // Sale requests, the CNF/NCN of a multi-payment sale, and the Scope sale starters.
    ganchosPdv().venda = [](Requisicao& r) { PROCESSATRANSACAODEVENDA(r); };
    ganchosPdv().sessaoMultiTefEmAndamento = SESSAOMULTITEFEMANDAMENTO;
    ganchosPdv().encerraSessaoMultiTef = ENCERRASESSAOMULTITEF;
    ganchosVenda().debitoScope = PROCESSACARTAODEDEBITOSCOPE;
    ganchosVenda().creditoScope = PROCESSACARTAODECREDITOSCOPE;
    ganchosVenda().carteirasDigitaisScope = PROCESSACARTEIRASDIGITAIS;
    ganchosVenda().fechaSessaoTef = [](int nAcao) { FECHASESSAOTEF(nAcao); };

    // Shipay: the login at start-up, the sale, and the QR picture on the PIN pad through Scope.
    ganchosSupervisor().efetuaAutenticacaoShipay = shipay::EFETUAAUTENTICACAOSHIPAY;
    ganchosVenda().shipay = shipay::PROCESSATRANSACAOSHIPAY;
    auto& pp = ganchosPinPadCarteira();
    pp.suportaQrCode = TEMPINPADQUESUPORTAQRCODE;
    pp.redimensiona = qrcode::redimensionaPng;
    pp.exibeQrCode = SCOPEEXIBEQRCODEPP;
    pp.removeQrCode = [] { SCOPEREMOVEQRCODEPP(); };
    pp.fechaPinPad = [] { FECHAPINPADSCOPE(); };
}

}  // namespace kel
