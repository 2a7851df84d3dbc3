#include "src/scope/FluxoScope.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/TelaFluxo.h"
#include "src/scope/ComprovantesScope.h"
#include "src/scope/ConexaoScope.h"
#include "src/scope/EscolhasScope.h"
#include "src/scope/PinPadScope.h"
#include "src/scope/QrCode.h"
#include "src/scope/ScopeApi.h"
#include "src/scope/ScopeRetornos.h"
#include "src/scope/ShellScope.h"

namespace kel {

namespace {

// A yes/no box whose default answer is No.
bool perguntaNaoSim(const std::string& cTexto, const std::string& cTitulo) {
    return alertas().mostra(Caixa{Icone::Pergunta, cTitulo, cTexto, {"Não", "Sim"}}) == 1;
}

// The QR-code payment wait (state 0xFCF3), inside the transaction screen.
void OBTEMQRCODEAGUARDANDOPAGAMENTO(TelaFluxo& oTela) {
    std::string cBuffer(1024, ' ');
    SCOPEOBTEMCAMPOEXT3(SCOPEOBTEMHANDLE(9).value_or(0), 0, 0, 0, 0x20, 0, cBuffer);
    const std::string cTexto = scope::textoDoBuffer(cBuffer);
    const std::string cArquivo = paths::junta(paths::programa(), "QRCode.png");
    // QRCODE removes the earlier file first: a failure shows no code at all, never an old one
    const bool lGerado = !cTexto.empty() && QRCODE(cTexto, cArquivo) == 0;
    if (!lGerado) std::remove(cArquivo.c_str());
    oTela.mostraQrCode(lGerado ? cArquivo : std::string());

    bool lNoPinPad = false;
    int nLado = 0;
    if (lGerado && TEMPINPADQUESUPORTAQRCODE(nLado)) {
        EXECUTACOMAVISO({"Carregando QR Code no pinpad, aguarde..."}, [&] {
            qrcode::redimensionaPng(cArquivo, nLado);
            SCOPEEXIBEQRCODEPP("QRCode.png", paths::programa() + "/", 49);
        });
        lNoPinPad = true;
    }
    // the transaction time-out ends it through the screen's cancel
    while (!oTela.qrCodePago() && !oTela.cancelamentoPedido()) relogio::espera(200);

    if (lNoPinPad) {
        SCOPEREMOVEQRCODEPP();
        EXIBEMENSAGEMNOPINPAD();
    }
    // the code is paid or given up: it leaves the screen
    oTela.escondeQrCode();
}

}  // namespace

GanchosFluxoScope& ganchosFluxoScope() {
    static GanchosFluxoScope g;
    return g;
}

int32_t PROCESSATRANSACAO(const std::string& cTituloTransacao, RetornoTransacao& hRetornoTransacao, int nAVista,
                          std::string* pControle, int* pTipoParcelamento, const std::string& cValorTela,
                          int nParcelas, bool lParcelado, const std::string& cTipoCartao, int nOpcaoFC1D,
                          int* pVia, const std::string& cTelefone) {
    std::string cControleLocal;
    std::string& cControle = pControle ? *pControle : cControleLocal;
    int nTipoLocal = 0;
    int& nTipoParcelamento = pTipoParcelamento ? *pTipoParcelamento : nTipoLocal;
    int nViaLocal = -1;
    int& nVia = pVia ? *pVia : nViaLocal;
    const bool lCarteiras = cTituloTransacao == "CARTEIRAS DIGITAIS";
    const bool lMaxiFrota = cTituloTransacao == "MAXIFROTA";

    AberturaTelaFluxo abertura;
    abertura.cLegenda = "Zurivudovud EDO -- " + cTituloTransacao;
    abertura.cTitulo = cTituloTransacao;
    abertura.cValor = cValorTela;
    // the taller screen when the title is part of this text
    abertura.lLinhaDupla = std::string("CARTEIRAS DIGITAIS|MAXIFROTA").find(cTituloTransacao) != std::string::npos;
    TelaFluxo* pTela = nullptr;
    // data typed by the operator, answered to the state the library is in now
    abertura.validacao = [&](const std::string& cDados) -> bool {
        TelaFluxo& oTela = *pTela;
        const RetornoScope nEstado = SCOPESTATUS();
        const std::string cTexto = Trim(cDados);
        if (!nEstado || !scope::estadoDeColeta(*nEstado) || (!lMaxiFrota && cTexto.empty())) {
            const bool lEnvia = nEstado == 0xFC29 && cTexto.empty() &&
                                perguntaNaoSim("Deseja continuar com o campo em branco?", "Selecione");
            oTela.registraTempo();
            if (!lEnvia) return false;
        }
        const RetornoScope nRet = SCOPERESUMEPARAM(*nEstado, cTexto, 4, 0);
        oTela.limpaDado();
        if (nRet == scope::DADO_INVALIDO) {
            oTela.mostraLinha2("Entrada com dado inválido!");
            relogio::espera(1000);
            oTela.mostraLinha2("");
            return false;
        }
        if (nEstado == 0xFC12) cControle = cTexto;
        if (nEstado == 0xFC0A && cTexto == "1") nTipoParcelamento = 12;
        return true;
    };
    const std::unique_ptr<TelaFluxo> tela = abreTelaFluxo(abertura);
    pTela = tela.get();
    TelaFluxo& oTela = *tela;
    oTela.mostraLinha1("Aguarde...");
    oTela.mostraLinha2("");
    // the transaction time-out cancels through the screen; every sub-dialog registers its own
    // closing, so the flow takes the action back after each
    oTela.registraTempo();

    // ---- the polling and collection loop (CONTROLAFLUXOSCOPE) ----
    scope::setUltimaMensagemOperador("");
    scope::setUltimaMensagemConfirmacao("");
    hRetornoTransacao = RetornoTransacao{};
    const int nEsperaAprovado = static_cast<int>(config::numero("PRN", "TimeWaitAprovado", "2"));
    const std::string cMensagemTef = PadR(config::ler("PRN", "MensagemTEF", ""), 30);
    const bool lMensagemTef = !Trim(cMensagemTef).empty();
    CONFIGURASCOPE();

    Lista aParametros;
    int nBanrisul = 0, nPrimeiraParcela = 0, nIntervalo = 0;
    int nPassadas = 0;
    bool lViuFCFF = false;
    std::string cCupomCliente, cCupomLoja, cCupomReduzido;
    std::string cCupomPromocional(2048, ' ');
    auto elemento = [&](std::size_t n) -> std::string {
        return n >= 1 && n <= aParametros.size() ? aParametros[n - 1].texto() : std::string();
    };

    int32_t nResultado = 0;
    for (;;) {
        // the operator's keys and clicks, and the time-out, are served here
        relogio::espera(0);
        const int32_t nEstado = SCOPESTATUS().value_or(scope::ERRO_GENERICO);
        if (nPassadas < 3) {
            ++nPassadas;
            lViuFCFF = lViuFCFF || nEstado == scope::COLETA_FIM;
            if (nPassadas == 3 && !lViuFCFF) scope::setaIconeTray("ScopeOk");
        }
        auto aprova = [&] {
            PEGADADOSDATRANSACAO(hRetornoTransacao, cTipoCartao);
            const std::string cConfirmacao = elemento(4);
            oTela.mostraLinha1(cConfirmacao);
            scope::setUltimaMensagemConfirmacao(cConfirmacao);
            relogio::espera(nEsperaAprovado * 1000);
            nResultado = scope::SUCESSO;
        };
        // The cancel button, F11 or the time-out. The library can approve in the meantime, and
        // a cancel has no effect after the approval: an approved operation is reported
        // approved, never as cancelled while it stands (the POS then confirms or undoes it).
        // The cancel goes only to an operation still running.
        auto cancelaPedido = [&] {
            relogio::espera(200);
            int32_t n = SCOPESTATUS().value_or(scope::ERRO_GENERICO);
            if (n == scope::EM_ANDAMENTO || scope::estadoDeColeta(n)) {
                SCOPERESUMEPARAM(n, "", 4, 2);
                n = SCOPESTATUS().value_or(scope::ERRO_GENERICO);
                for (int i = 0; n == scope::EM_ANDAMENTO && i < scope::ESPERAS_APOS_CANCELAR; ++i) {
                    relogio::espera(200);
                    n = SCOPESTATUS().value_or(scope::ERRO_GENERICO);
                }
            }
            if (n == scope::SUCESSO)
                aprova();
            else
                nResultado = scope::CANCELADA_PELO_OPERADOR;
        };
        if (nEstado == scope::SUCESSO) {
            aprova();
            break;
        }
        if (oTela.cancelamentoPedido()) {
            cancelaPedido();
            break;
        }
        if (nEstado == scope::EM_ANDAMENTO) {
            relogio::espera(200);
            continue;
        }
        aParametros.clear();
        SCOPEOBTEMPARAMETROSCOLETA(nEstado, aParametros);
        std::string cLinha1 = elemento(5);
        if (lCarteiras || (lMaxiFrota && (nEstado == 0xFCC5 || nEstado == 0xFCC2)))
            cLinha1 = elemento(4) + "\r\n" + cLinha1;
        oTela.mostraLinha1(cLinha1);
        oTela.mostraLinha2("");
        if (oTela.cancelamentoPedido()) {
            cancelaPedido();
            break;
        }

        auto responde = [&](const std::string& v) { return SCOPERESUMEPARAM(nEstado, v, 4, 0); };
        auto confirma = [&] { SCOPERESUMEPARAM(nEstado, "", 4, 0); };
        bool lFim = false;
        auto cancela = [&] {
            SCOPERESUMEPARAM(nEstado, "", 4, 2);
            nResultado = scope::CANCELADA_PELO_OPERADOR;
            lFim = true;
        };
        auto termina = [&](int32_t n) {
            nResultado = n;
            lFim = true;
        };
        bool lDigitado = false;

        switch (nEstado) {
            case 0xFC7D: termina(nEstado); break;
            case 0xFF02:
            case 0xFF06:
            case 0xFF03:
            case 0xFF15:
            case 0xFF26: termina(nEstado); break;
            case 0xFC46:
            case 0xFC02:
            case 0xFC1B:
            case 0xFC22:
                if (cCupomCliente.empty()) {
                    PEGACUPOM(cCupomCliente, cCupomLoja, cCupomReduzido);
                    if (lMensagemTef)
                        for (std::string* c : {&cCupomCliente, &cCupomLoja, &cCupomReduzido}) COLOCAMENSAGEMTEF(*c, cMensagemTef);
                    retorno::setLinhas(hRetornoTransacao, retorno::CupomCliente, retorno::linhasDoTexto(cCupomCliente));
                    retorno::setLinhas(hRetornoTransacao, retorno::CupomLoja, retorno::linhasDoTexto(cCupomLoja));
                    retorno::setLinhas(hRetornoTransacao, retorno::CupomReduzido, retorno::linhasDoTexto(cCupomReduzido));
                }
                confirma();
                break;
            case 0xFC51: {
                PEGACUPOMPROMOCIONAL(cCupomPromocional);
                std::string cTexto = cCupomPromocional;
                if (lMensagemTef) COLOCAMENSAGEMTEF(cTexto, cMensagemTef);
                retorno::setLinhas(hRetornoTransacao, retorno::CupomPromocional, retorno::linhasDoTexto(cTexto));
                confirma();
                break;
            }
            case 0xFC34:
                responde(APENASNUMEROS(cValorTela));
                confirma();
                break;
            case 0xFCF3:
                OBTEMQRCODEAGUARDANDOPAGAMENTO(oTela);
                oTela.registraTempo();
                confirma();
                break;
            case 0xFCFC:
            case 0xFCFD:
            case 0xFCFE:
            case 0xFCFF:
                if (nEstado == 0xFCFE && Upper(elemento(5)).find("BANRISUL") != std::string::npos) {
                    std::vector<std::string> aOpcoes = {"À Vista", "Parcelado com Entrada", "Parcelado sem Entrada",
                                                        "Pré-Datado"};
                    if (config::flagS("PRN", "BanrisulCDC", "N")) aOpcoes.push_back("Parcelado CDC");
                    nBanrisul = SELECIONA("Cartão Banrisul - Selecione o Tipo de Parcelamento", "Tipo de Parcelamento",
                                          aOpcoes);
                    oTela.registraTempo();
                    if (nBanrisul == 0) {
                        cancela();
                        break;
                    }
                    nPrimeiraParcela = static_cast<int>(config::numero("PRN", "Banrisul1aParcela", "0"));
                    nIntervalo = static_cast<int>(config::numero("PRN", "BanrisulIntervalo", "0"));
                }
                if (nEstado == scope::COLETA_FIM) scope::setUltimaMensagemOperador(elemento(5));
                relogio::espera(500);
                confirma();
                break;
            case 0xFC70: {
                const int nOperadora = SELECIONAOPERADORA();
                oTela.registraTempo();
                if (nOperadora == 0) {
                    cancela();
                    break;
                }
                responde(std::to_string(nOperadora));
                confirma();
                break;
            }
            case 0xFC2E: {
                const std::optional<std::string> cValor = SELECIONAVALORRECARGA();
                oTela.registraTempo();
                if (!cValor) {
                    cancela();
                    break;
                }
                responde(*cValor);
                confirma();
                break;
            }
            case 0xFC2F:
            case 0xFC72:
                if (cTelefone.empty()) {
                    lDigitado = true;
                    break;
                }
                responde(nEstado == 0xFC2F ? cTelefone.substr(0, 2) : cTelefone);
                confirma();
                break;
            case 0xFCCB: {
                const auto& g = ganchosFluxoScope().selecionaProdutos;
                const std::string cLista = g ? g(cTituloTransacao, cValorTela) : std::string();
                oTela.registraTempo();
                if (cLista.empty()) {
                    cancela();
                    break;
                }
                SCOPEFORNECECAMPO(27, cLista);
                responde(cLista);
                confirma();
                break;
            }
            case 0xFC09:
                responde(nBanrisul ? (nBanrisul == 1 ? "1" : "0") : std::to_string(nAVista));
                confirma();
                break;
            case 0xFC0B:
            case 0xFC0C:
                if (!nBanrisul) {
                    lDigitado = true;
                    break;
                }
                responde(nBanrisul == (nEstado == 0xFC0B ? 4 : 2) ? "1" : "0");
                confirma();
                break;
            case 0xFC12:
                if (Trim(cControle).empty()) {
                    lDigitado = true;
                    break;
                }
                // a control number the library refuses is typed by the operator instead
                if (responde(cControle) == scope::DADO_INVALIDO)
                    cControle.clear();
                else
                    confirma();
                break;
            case 0xFC0A: {
                std::optional<std::string> cValor;
                if (nBanrisul)
                    cValor = nBanrisul == 5 ? "1" : "2";
                else if (lParcelado && nTipoParcelamento != 0)
                    cValor = nTipoParcelamento == 12 ? "1" : "2";
                if (cValor) responde(*cValor);
                confirma();
                break;
            }
            case 0xFC1F:
            case 0xFC0D: {
                const int n = nEstado == 0xFC1F ? nPrimeiraParcela : nIntervalo;
                if (n == 0) {
                    lDigitado = true;
                    break;
                }
                responde(std::to_string(n));
                confirma();
                break;
            }
            case 0xFC0E:
                if (!lParcelado || nParcelas == 0) {
                    lDigitado = true;
                    break;
                }
                responde(std::to_string(nParcelas));
                confirma();
                break;
            case 0xFC1D:
                if (nOpcaoFC1D == 1 || nOpcaoFC1D == 2) {
                    if (responde(nOpcaoFC1D == 1 ? "1" : "0") == scope::DADO_INVALIDO) {
                        nOpcaoFC1D = 0;
                        break;
                    }
                }
                confirma();
                break;
            case 0xFC8F:
                if (nVia < 0) {
                    const auto& g = ganchosFluxoScope().selecionaViaReimpressao;
                    int nEscolhida = -1;
                    const bool lEscolheu = g && g(nEscolhida);
                    oTela.registraTempo();
                    if (!lEscolheu) {
                        cancela();
                        break;
                    }
                    nVia = nEscolhida;
                }
                responde(std::to_string(nVia));
                break;
            default:
                if (!scope::estadoDeColeta(nEstado)) {
                    termina(nEstado);
                } else if (nEstado == 0xFC87 && lCarteiras) {
                    oTela.mostraLinha1("");
                    const int nItem = MENUCARTEIRASDIGITAIS();
                    oTela.registraTempo();
                    if (nItem == 0) {
                        cancela();
                        break;
                    }
                    SCOPEMENUSELECIONAITEM(nItem - 1);
                    responde("1");
                } else {
                    if (nEstado == 0xFC87) oTela.mostraLinha2(elemento(4));
                    lDigitado = true;
                }
                break;
        }
        if (lFim) break;
        if (lDigitado) {
            // the operator types the datum; the data field's validation answers it
            oTela.pedeDado();
            relogio::espera(200);
        }
    }
    return nResultado;
}

}  // namespace kel
