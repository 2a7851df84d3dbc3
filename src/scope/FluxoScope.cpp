#include "src/scope/FluxoScope.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <cstdio>
#include <optional>

#include "platform/gui/Aplicacao.h"
#include "platform/gui/PonteQt.h"
#include "src/app/Timers.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/dialogs/DialogosQt.h"
#include "src/scope/ComprovantesScope.h"
#include "src/scope/ConexaoScope.h"
#include "src/scope/EscolhasScope.h"
#include "src/scope/PinPadScope.h"
#include "src/scope/QrCode.h"
#include "src/scope/ScopeApi.h"
#include "src/scope/ScopeRetornos.h"

namespace kel {

namespace {

using dialogos::Dialogo;

// The flow's module state: the open dialog's buttons and the cancel request.
struct EstadoFluxo {
    MapaBotoes hBotoes;
    bool lCancelar = false;
};

EstadoFluxo& fluxo() {
    static EstadoFluxo e;
    return e;
}

const char* const kModeloAlto = "TELAFLUXOSCOPE2";

// The taller template: line 1 holds two lines, and a hidden second data field exists.
void registraModeloAlto() {
    static const bool feito = [] {
        const dialogos::ModeloDialogo* base = dialogos::modelo("TELAFLUXOSCOPE");
        if (!base) return false;
        dialogos::ModeloDialogo m = *base;
        m.nome = kModeloAlto;
        constexpr int kMais = 8;
        m.altura += kMais;
        int nTopoLinha1 = 0, nFimLinha1 = 0;
        for (const auto& c : m.controles)
            if (c.id == 5001) {
                nTopoLinha1 = c.y;
                nFimLinha1 = c.y + c.h;
            }
        dialogos::ControleModelo dados2;
        for (auto& c : m.controles) {
            if (c.id == 5001)
                c.h += kMais;
            else if (c.id == 4009)
                c.h += kMais;
            else if (c.y >= nFimLinha1)
                c.y += kMais;
            else if (c.y > nTopoLinha1)
                c.y += kMais;
            if (c.id == 4004) {
                dados2 = c;
                dados2.id = 4005;
            }
        }
        m.controles.push_back(dados2);
        dialogos::registraModelo(std::move(m));
        return true;
    }();
    (void)feito;
}

// A yes/no box whose default answer is No.
bool perguntaNaoSim(const std::string& cTexto, const std::string& cTitulo) {
    return alertas().mostra(Caixa{Icone::Pergunta, cTitulo, cTexto, {"Não", "Sim"}}) == 1;
}

void linhaOperador(dialogos::Texto* t) {
    t->setFont(dialogos::fonte("Arial Black", 22));
    t->setCores(dialogos::VERMELHO, dialogos::BRANCO, true);
}

void clicaSeExiste(const char* cBotao) {
    if (const auto* p = fluxo().hBotoes.find(cBotao))
        if (QAbstractButton* b = p->data()) b->click();
}

// The QR-code payment wait (state 0xFCF3), inside the transaction dialog.
void OBTEMQRCODEAGUARDANDOPAGAMENTO(Dialogo* oDlg, QGroupBox* oGrupo) {
    auto& f = fluxo();
    std::string cBuffer(1024, ' ');
    SCOPEOBTEMCAMPOEXT3(SCOPEOBTEMHANDLE(9).value_or(0), 0, 0, 0, 0x20, 0, cBuffer);
    const std::string cTexto = scope::textoDoBuffer(cBuffer);
    const std::string cArquivo = paths::junta(paths::programa(), "QRCode.png");
    // QRCODE removes the earlier file first: a failure shows no code at all, never an old one
    const bool lGerado = !cTexto.empty() && QRCODE(cTexto, cArquivo) == 0;
    if (!lGerado) std::remove(cArquivo.c_str());

    const QRect g = oGrupo->geometry();
    oDlg->setFixedWidth(oDlg->width() + 220);
    auto* oImagem = new dialogos::Imagem(oDlg);
    oImagem->setObjectName("ImagemQRCode");
    oImagem->setGeometry(g.x() + g.width() + 20, g.y() + g.height() - 200, 200, 200);
    if (lGerado) oImagem->carregaArquivo(cArquivo);
    bool lPago = false;
    auto* oBotao = new dialogos::Botao(oDlg);
    oBotao->setObjectName("QRCode");
    oBotao->setTexto("Pagto. confirmado -- [F12]");
    oBotao->setGeometry(g.x() + g.width() + 20, g.y() + g.height() + 25, 200, 45);
    oBotao->setAcao([&lPago] { lPago = true; });
    oImagem->show();
    oBotao->show();
    f.hBotoes.set("QRCode", oBotao);

    bool lNoPinPad = false;
    int nLado = 0;
    if (lGerado && TEMPINPADQUESUPORTAQRCODE(nLado)) {
        EXECUTACOMAVISO({"Carregando QR Code no pinpad, aguarde..."}, [&] {
            qrcode::redimensionaPng(cArquivo, nLado);
            SCOPEEXIBEQRCODEPP("QRCode.png", paths::programa() + "/", 49);
        });
        lNoPinPad = true;
    }
    // the transaction time-out ends it through the flow's cancel button
    while (!lPago && !f.lCancelar) relogio::espera(200);

    if (lNoPinPad) {
        SCOPEREMOVEQRCODEPP();
        EXIBEMENSAGEMNOPINPAD();
    }
    // the code is paid or given up: it leaves the screen
    f.hBotoes.erase("QRCode");
    delete oBotao;
    delete oImagem;
    oDlg->setFixedWidth(oDlg->width() - 220);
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
    auto& f = fluxo();
    f = EstadoFluxo{};
    std::string cDados(60, ' ');
    std::string cControleLocal;
    std::string& cControle = pControle ? *pControle : cControleLocal;
    int nTipoLocal = 0;
    int& nTipoParcelamento = pTipoParcelamento ? *pTipoParcelamento : nTipoLocal;
    int nViaLocal = -1;
    int& nVia = pVia ? *pVia : nViaLocal;
    const bool lCarteiras = cTituloTransacao == "CARTEIRAS DIGITAIS";
    const bool lMaxiFrota = cTituloTransacao == "MAXIFROTA";

    // the taller template when the title is part of this text
    const bool lAlto = std::string("CARTEIRAS DIGITAIS|MAXIFROTA").find(cTituloTransacao) != std::string::npos;
    if (lAlto) registraModeloAlto();
    Dialogo dlg(lAlto ? kModeloAlto : "TELAFLUXOSCOPE");
    dlg.setFonte(dialogos::fonte("Arial", 16, true));
    dlg.setTitulo("Zurivudovud EDO -- " + cTituloTransacao);
    DEFINEIMAGEM(4014, &dlg);
    dlg.grupo(4009)->setTitle(gui::paraQt(cTituloTransacao));
    dialogos::Texto* oLinha1 = dlg.texto(5001);
    dialogos::Texto* oLinha2 = dlg.texto(5002);
    linhaOperador(oLinha1);
    linhaOperador(oLinha2);
    if (lAlto) {
        oLinha1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        dlg.controle(4005)->hide();
    }
    MapaLinhasOperador hLinhas;
    hLinhas.set("MensagemOperadorLinha1", oLinha1);
    hLinhas.set("MensagemOperadorLinha2", oLinha2);
    dlg.texto(4002)->setTexto(cValorTela);

    dialogos::Entrada* oGet = dlg.entrada(4004);
    oGet->liga(&cDados, "@!");

    dialogos::Botao* oTouch = dlg.botao(6001);
    dialogos::Botao* oCancelar = dlg.botao(6002);
    oCancelar->setProperty("kelCancela", true);
    oCancelar->setAcao([&f] { f.lCancelar = true; });
    f.hBotoes.set("Touch", oTouch);
    f.hBotoes.set("Cancelar", oCancelar);

    // the transaction time-out clicks "Cancelar" (never once the dialog is gone); every
    // sub-dialog registers its own closing, so the flow takes the action back after each
    QPointer<dialogos::Botao> pCancelar(oCancelar);
    auto registraCancelar = [pCancelar] {
        SETACAOTEMPOTERMINARTRANSACAO([pCancelar] {
            if (pCancelar) pCancelar->click();
        });
    };
    oTouch->setAcao([&] {
        TECLADOTOUCH(oGet, &dlg, cDados);
        registraCancelar();
    });
    dlg.aoTeclar = [](int vk, Qt::KeyboardModifiers mods) {
        if (vk == VK_F11) CLICABOTAOCONFORMETECLA(vk, fluxo().hBotoes, {{VK_F11, "Cancelar", ""}}, mods);
        if (vk == VK_F12) clicaSeExiste("QRCode");
        return vk == VK_F11 || vk == VK_F12;
    };
    // closing the window is leaving it: the operation is cancelled
    QObject::connect(&dlg, &QDialog::rejected, [&f] { f.lCancelar = true; });

    // data typed by the operator, answered to the state the library is in now
    oGet->validacao = [&]() -> bool {
        const RetornoScope nEstado = SCOPESTATUS();
        const std::string cTexto = Trim(cDados);
        if (!nEstado || !scope::estadoDeColeta(*nEstado) || (!lMaxiFrota && cTexto.empty())) {
            const bool lEnvia = nEstado == 0xFC29 && cTexto.empty() &&
                                perguntaNaoSim("Deseja continuar com o campo em branco?", "Selecione");
            registraCancelar();
            if (!lEnvia) return false;
        }
        const RetornoScope nRet = SCOPERESUMEPARAM(*nEstado, cTexto, 4, 0);
        cDados.assign(60, ' ');
        oGet->atualiza();
        if (nRet == scope::DADO_INVALIDO) {
            oLinha2->setTexto("Entrada com dado inválido!");
            relogio::espera(1000);
            oLinha2->setTexto("");
            return false;
        }
        if (nEstado == 0xFC12) cControle = cTexto;
        if (nEstado == 0xFC0A && cTexto == "1") nTipoParcelamento = 12;
        return true;
    };

    dlg.aoMostrar = [&] {
        oLinha1->setTexto("Aguarde...");
        oLinha2->setTexto("");
        FORCAJANELAAPARECER(&dlg);
    };
    registraCancelar();
    dlg.setModal(false);
    if (QScreen* s = QGuiApplication::primaryScreen())
        dlg.move(s->geometry().center() - QPoint(dlg.width() / 2, dlg.height() / 2));
    dialogos::tornaTopo(&dlg);
    dlg.show();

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
        gui::processaEventos();
        const int32_t nEstado = SCOPESTATUS().value_or(scope::ERRO_GENERICO);
        if (nPassadas < 3) {
            ++nPassadas;
            lViuFCFF = lViuFCFF || nEstado == scope::COLETA_FIM;
            if (nPassadas == 3 && !lViuFCFF) SETAICONETRAY("ScopeOk");
        }
        auto cancelaPedido = [&] {
            relogio::espera(200);
            SCOPERESUMEPARAM(SCOPESTATUS().value_or(scope::EM_ANDAMENTO), "", 4, 2);
            nResultado = scope::CANCELADA_PELO_OPERADOR;
        };
        if (f.lCancelar) {
            cancelaPedido();
            break;
        }
        if (nEstado == scope::EM_ANDAMENTO) {
            relogio::espera(200);
            continue;
        }
        if (nEstado == scope::SUCESSO) {
            PEGADADOSDATRANSACAO(hRetornoTransacao, cTipoCartao);
            const std::string cConfirmacao = elemento(4);
            oLinha1->setTexto(cConfirmacao);
            scope::setUltimaMensagemConfirmacao(cConfirmacao);
            relogio::espera(nEsperaAprovado * 1000);
            nResultado = scope::SUCESSO;
            break;
        }
        aParametros.clear();
        SCOPEOBTEMPARAMETROSCOLETA(nEstado, aParametros);
        std::string cLinha1 = elemento(5);
        if (lCarteiras || (lMaxiFrota && (nEstado == 0xFCC5 || nEstado == 0xFCC2)))
            cLinha1 = elemento(4) + "\r\n" + cLinha1;
        std::string cLinha2;
        oLinha1->setTexto(cLinha1);
        oLinha2->setTexto(cLinha2);
        if (f.lCancelar) {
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
                OBTEMQRCODEAGUARDANDOPAGAMENTO(&dlg, dlg.grupo(4009));
                registraCancelar();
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
                    registraCancelar();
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
                registraCancelar();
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
                registraCancelar();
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
                registraCancelar();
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
                    registraCancelar();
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
                    oLinha1->setTexto("");
                    const int nItem = MENUCARTEIRASDIGITAIS();
                    registraCancelar();
                    if (nItem == 0) {
                        cancela();
                        break;
                    }
                    SCOPEMENUSELECIONAITEM(nItem - 1);
                    responde("1");
                } else {
                    if (nEstado == 0xFC87) oLinha2->setTexto(elemento(4));
                    lDigitado = true;
                }
                break;
        }
        if (lFim) break;
        if (lDigitado) {
            // the operator types the datum; the data field's validation answers it
            if (!oGet->hasFocus()) oGet->setFocus();
            relogio::espera(200);
        }
    }
    dlg.hide();
    f.hBotoes.clear();
    return nResultado;
}

}  // namespace kel
