/*
 * Polls the SiTef library until it gives a result other than 10000. Each round sends the reply to
 * the previous command and, on 10000, carries out the new command and then stores its field if the
 * type is a kept one. EstadoInterativo links the rounds: a command handler leaves its answer in
 * cResposta, and the type and length buffers of one call decide how that answer is written in the
 * next. INICIALIZAVARIAVEISSTATICAS has to run before the start, because the loop blanks the
 * library's buffers but not an old reply or command number. A refused start goes to
 * SITEF_CANCELATRANSACAO, which works on buffers of its own.
 */
#include "src/sitef/ContinuaSitef.h"

#include <algorithm>

#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/sitef/ConexaoSitef.h"
#include "src/sitef/EstadoInterativoSitef.h"
#include "src/sitef/PinPadSitef.h"
#include "src/sitef/PredefinicoesSitef.h"
#include "src/sitef/SitefApi.h"
#include "src/sitef/TelaInterativaSitef.h"

namespace kel {

using sitef::estadoInterativo;

namespace {

// The result with which the library asks for another call; any other one ends the loop.
constexpr int32_t kContinua = 10000;
// The pause after every call: the polling rate while the library waits for the card or the
// PIN pad (command 23 repeats).
constexpr int kPausaChamadaMs = 200;

// The number of a text written with `largura` digits, leading zeros in front (text in,
// text out: a 20-digit document does not fit in a double).
std::string comZeros(const std::string& cTexto, std::size_t largura) {
    // Leading blanks are skipped and the digits end at the first other character, so " 0123x" in
    // width 5 gives "00123". Text without digits gives all zeros, and a number too long for the
    // width gives asterisks instead of a cut number.
    std::size_t i = cTexto.find_first_not_of(' ');
    std::string d;
    for (; i != std::string::npos && i < cTexto.size() && cTexto[i] >= '0' && cTexto[i] <= '9'; ++i) d += cTexto[i];
    d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
    if (d.size() > largura) return std::string(largura, '*');
    return PadL(d, largura, '0');
}

// An empty text counts as blank too, so a cleared cResposta means "no reply".
bool soBrancos(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Field types whose reply is left out of the loop's trace line.
bool campoSigiloso(int nTipo) { return nTipo == 512 || nTipo == 513 || nTipo == 514; }

// Command 2: the customer's messages go to the PIN pad too.
void comandoMensagemCliente() {
    const std::string& cTexto = estadoInterativo().cTextoBuffer;
    if (cTexto.empty()) return;
    VERIFICAQUALMENSAGEMSERAEXIBIDAPINPAD();
    SET_MENSAGEMPRIMEIRALINHAOPERADOR(cTexto);
}

// Only some commands set cResposta; after the others it stays empty and the next call carries
// blanks. Command 0 falls to the default: it has nothing to show, and its field is picked up by
// armazenaCampo.
void executaComando(int nComando) {
    auto& e = estadoInterativo();
    const std::string& cTexto = e.cTextoBuffer;
    switch (nComando) {
        case 1:
        case 3:
        case 4:
            if (!cTexto.empty()) SET_MENSAGEMPRIMEIRALINHAOPERADOR(cTexto);
            break;
        case 2: comandoMensagemCliente(); break;
        case 11:
        case 13:
        case 14: SET_MENSAGEMPRIMEIRALINHAOPERADOR(""); break;
        case 12: ESCREVEMENSAGEMPINPAD(RETORNAMENSAGEMDISPLAYDEFAULT()); break;
        // The library's answer codes are reversed from the usual truth values: "0" is yes and "1"
        // is no.
        case 20: e.cResposta = MENSAGEMYESNO(QUEBRALINHACOMBARRAINVERTIDA(cTexto)) ? "0" : "1"; break;
        case 21: AGUARDAOPCAOSERSELECIONADA(); break;
        case 22: SITEF_AVISOINTERATIVOOPERADOR(); break;
        case 23: AGUARDAINTERACAOPINPAD(); break;
        case 30:
            // Field 500 is answered with the fixed operator text, without going through the
            // field-reading routine.
            if (sitef::numeroOuZero(e.cTipoCampo) == 500)
                e.cResposta = "GERENCIADOR";
            else
                ACAOCOMANDOLEITURACAMPO();
            break;
        case 34:
        case 35:
            if (!cTexto.empty()) SET_MENSAGEMPRIMEIRALINHAOPERADOR(cTexto);
            AGUARDALEITURADOCAMPOSOLICITADO();
            break;
        default: break;
    }
}

// Has to run after executaComando: for type 505 the value is the reply just given to the command,
// while for the other types it is the text the library sent.
void armazenaCampo(CamposSitef& hCampos) {
    auto& e = estadoInterativo();
    const int nTipo = sitef::numeroOuZero(e.cTipoCampo);
    GRAVALOGROTINASITEF("Inicializado armazenamento de dados da transação. Campo: " + sitef::textoDoBuffer(e.cTipoCampo));
    const std::string cValor = nTipo == 505 ? e.cResposta : e.cTextoBuffer;
    const auto& tipos = sitef::camposArmazenados();
    if (std::find(tipos.begin(), tipos.end(), nTipo) != tipos.end()) hCampos.set(std::to_string(nTipo), cValor);
    std::string cLinha = "Finalizado armazenamento de dados da transação.";
    // the card number, its expiry and its holder never reach the trace
    if (!cValor.empty() && nTipo != 512 && nTipo != 1002 && nTipo != 1003) cLinha += " Valor: " + cValor;
    GRAVALOGROTINASITEF(cLinha);
}

}  // namespace

namespace sitef {

// The loop tests membership only, so the place of a type in this list does not change the order of
// hCampos. A type taken out of here is missing for the code that looks it up, such as 670 in the
// PIN pad capture or 591, 609 and 614 in the management functions.
const std::vector<int>& camposArmazenados() {
    static const std::vector<int> v = {121, 122, 133, 134, 136, 1190, 505, 130, 100, 101, 591, 609, 614,
                                       608, 621, 620, 4029, 670, 950, 951, 952, 953, 131, 512, 1003, 1002};
    return v;
}

std::string textoDaResposta(int nTipoCampo, int nComando, int nTamanhoMaximo, int nFuncao, const std::string& cResposta) {
    const bool lCancelamento = nFuncao == 200 || nFuncao == 210 || nFuncao == 211;
    // The trimmed case is tested before the 20-digit one, so it wins when both fit: for field 516
    // with maximum 20, the reply "123" stays "123" in function 210, but becomes 17 zeros and
    // "123", padded with blanks, in function 2.
    const bool lAparado = nTipoCampo == 512 || nTipoCampo == 514 || nTipoCampo == 506 ||
                          (nTipoCampo == 516 && nTamanhoMaximo != 6 && lCancelamento);
    std::string cReply = cResposta;
    std::string cTexto;
    if (nTipoCampo == 514) cReply = comZeros(cReply, 5);
    if (lAparado) {
        cTexto = Trim(cReply);
    } else if (nTipoCampo == 516 && nTamanhoMaximo == 20) {
        cReply = comZeros(cReply, 20);
        cTexto = PadR(cReply, BRANCOS_RESPOSTA);
    } else {
        cTexto = PadR(cReply, BRANCOS_RESPOSTA);
    }
    // Added after the padding, so a padded reply to command 35 has 20,003 characters, and 20,005
    // with the braces.
    if (nComando == 35) cTexto = "0:" + cTexto;
    return cTexto;
}

std::string dadosDaChamada(const std::string& cTextoBuffer) { return "{" + cTextoBuffer + "}"; }

// A blank reply of 20,001 characters plus two braces gives "020003". A trimmed 16-digit card
// number makes only 18 characters with its braces and still gives "020003"; the 20,005 of a padded
// command 35 gives "020005".
std::string tamanhoDosDados(const std::string& cDados) {
    return StrZero(static_cast<long long>(std::max(cDados.size(), TAMANHO_MINIMO_DADOS)), 6);
}

}  // namespace sitef

void INICIALIZAVARIAVEISSTATICAS() {
    auto& e = estadoInterativo();
    // The screen is destroyed while the rest of the state is still whole; the assignment below
    // would otherwise do it halfway through replacing the members. It also wipes whatever the
    // closing wrote into the state.
    e.tela.reset();
    e = sitef::EstadoInterativo{};
}

bool CONTINUATRANSACAOSITEF(int nFuncao, long long, const Data&, const std::string&, CamposSitef& hCampos,
                            double nValor) {
    auto& e = estadoInterativo();
    e.nFuncao = nFuncao;
    e.cComando.assign(12, ' ');
    e.cTipoCampo.assign(12, ' ');
    e.cMinimo = sitef::SEIS_BRANCOS;
    e.cMaximo = sitef::SEIS_BRANCOS;
    e.cContinua = sitef::SEIS_BRANCOS;
    bool lResultado = false;

    const std::string cTitulo = RETORNATITULODIALOGINTERATIVA(nValor, nFuncao);
    if (!e.tela) SITEF_INICIATELAINTERATIVAOPERADOR(cTitulo);

    for (;;) {
        relogio::espera(0);
        // Blanked before each call: if the call does not happen, no number is found and the loop
        // ends as failed, where the 10000 of the previous round would keep it running.
        e.cResultado = sitef::SEIS_BRANCOS;

        // the reply to the command of the last call, by that command's field and lengths
        const int nTipoRespondido = sitef::numeroOuZero(e.cTipoCampo);
        // cTipoCampo, nComandoAtual and cMaximo still hold what the last call returned, so the
        // reply must be built before the next call overwrites them.
        if (!soBrancos(e.cResposta))
            e.cTextoBuffer = sitef::textoDaResposta(nTipoRespondido, e.nComandoAtual, sitef::numeroOuZero(e.cMaximo),
                                                    nFuncao, e.cResposta);
        else
            e.cTextoBuffer.assign(sitef::BRANCOS_RESPOSTA, ' ');
        // A reply answers one command only; left here, it would also answer the next command that
        // sets none.
        e.cResposta.clear();

        std::string cLinha = "Inicializada Função SiTef Interativo";
        if (soBrancos(e.cTextoBuffer) || campoSigiloso(nTipoRespondido))
            cLinha += ".";
        else
            cLinha += " com Buffer: " + Trim(e.cTextoBuffer);
        GRAVALOGROTINASITEF(cLinha);

        std::string cDados = sitef::dadosDaChamada(e.cTextoBuffer);
        SITEF_CONTINUAFUNCAOSITEFINTERATIVO(e.cResultado, e.cComando, e.cTipoCampo, e.cMinimo, e.cMaximo, cDados,
                                            sitef::tamanhoDosDados(cDados), e.cContinua);
        GRAVALOGROTINASITEF("Finalizada Função SiTef Interativo com retorno: " + sitef::textoDoBuffer(e.cResultado) +
                            "; e próximo comando: " + sitef::textoDoBuffer(e.cComando));

        // The call works on cDados in place, so the braces sent may still be around the text.
        // Braces inside the library's own text go as well.
        cDados.erase(std::remove_if(cDados.begin(), cDados.end(), [](char c) { return c == '{' || c == '}'; }),
                     cDados.end());
        e.cTextoBuffer = sitef::aparaBrancos(cDados);
        // a result buffer the library left without a number (or a call that did not happen)
        // is no outcome at all: the function failed
        const std::optional<long long> nDesfecho = sitef::numeroDoBuffer(e.cResultado);
        // A continue flag set while a command runs travels with the next call and is blanked here,
        // so that it is sent once.
        e.cContinua = sitef::SEIS_BRANCOS;
        e.nComandoAtual = sitef::numeroOuZero(e.cComando);

        relogio::espera(kPausaChamadaMs);

        if (nDesfecho && *nDesfecho == kContinua) {
            if (e.nComandoAtual != 0) GRAVALOGROTINASITEF("Inicializado comando solicitado: " + std::to_string(e.nComandoAtual));
            executaComando(e.nComandoAtual);
            if (e.nComandoAtual != 0) GRAVALOGROTINASITEF("Finalizado comando solicitado.");
            armazenaCampo(hCampos);
            // Closing the screen does not end the function: the library decides that, so the loop
            // opens a new screen and goes on.
            if (e.lTelaFechada) SITEF_INICIATELAINTERATIVAOPERADOR(cTitulo);
            continue;
        }
        lResultado = nDesfecho && *nDesfecho == 0;
        break;
    }

    // Reached on success and failure alike, so that neither the screen nor the presets outlive the
    // function and answer the prompts of the next one.
    SITEF_FINALIZATELAINTERATIVAOPERADOR();
    ESCREVEMENSAGEMPINPAD(RETORNAMENSAGEMDISPLAYDEFAULT());
    sitef::limpaPredefinicoes();
    return lResultado;
}

void SITEF_CANCELATRANSACAO() {
    // Local buffers keep the shared state as it is. The length text "020001" is the size of
    // cDados, BRANCOS_RESPOSTA blanks without braces, so the two have to change together.
    std::string cResultado = sitef::SEIS_BRANCOS, cComando(12, ' '), cTipo(12, ' '), cMinimo = sitef::SEIS_BRANCOS,
                cMaximo = sitef::SEIS_BRANCOS, cDados(sitef::BRANCOS_RESPOSTA, ' ');
    SITEF_CONTINUAFUNCAOSITEFINTERATIVO(cResultado, cComando, cTipo, cMinimo, cMaximo, cDados, "020001",
                                        sitef::SEIS_BRANCOS);
    sitef::limpaPredefinicoes();
}

}  // namespace kel
