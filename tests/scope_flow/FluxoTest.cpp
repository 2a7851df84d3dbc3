// The transaction flow against the simulated library: approvals with receipts and record,
// declines, every kind of operator prompt, cancel and the transaction time-out.
#include "AmbienteFluxo.h"
#include "src/common/Util.h"
#include "src/scope/ScopeRetornos.h"

namespace kel::teste {
namespace {

class Fluxo : public AmbienteFluxo {};

const char* const kDebito =
    "[operacao]\ninicio = ScopeCompraCartaoDebito\nvalor = 1000\n"
    "passo = ocupado 3\n"
    "passo = estado FC09 linha1=\"A VISTA OU PRE-DATADO?\" espera=1\n"
    "passo = estado FCFF linha2=\"DIGITE A SENHA\"\n"
    "passo = ocupado 2\n"
    "passo = estado FC46 linha1=\"TRANSACAO APROVADA\" linha2=\"RETIRE O CARTAO\"\n"
    "passo = estado FC02 linha1=\"TRANSACAO APROVADA\"\n"
    "passo = aprova\n"
    "cartao = 516292******1234\nnsu = \nnsuPdv = 000123\nparcelas = 1x\n";

TEST_F(Fluxo, DebitoAprovadoComComprovantesERegistro) {
    prepara(kDebito);
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    RetornoTransacao r;
    r.set("Velho", Valor("x"));
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r, 1, nullptr, nullptr, "R$ 10,00", 0, false, "D"), 0);

    const std::vector<std::string> esperadas = {
        "CupomCliente",   "CupomLoja",     "CupomReduzido", "Parcelas",       "NumeroCartao", "NomeRede",
        "NSU",            "CodigoAutorizacao", "Hora",      "Data",           "Controle",     "Bandeira",
        "CodigoSAT",      "CNPJ",          "PortadorCartao", "ValidadeCartao", "CodigoBandeira", "CodigoRede",
        "CodigoServico",  "NSUPDV",        "TipoCartao",    "BinCartao"};
    EXPECT_EQ(chaves(r), esperadas) << "a new record, receipts first, no PIX id for a card";
    EXPECT_EQ(retorno::texto(r, retorno::NSU), "000123") << "an empty NSU takes the local one";
    EXPECT_EQ(retorno::texto(r, retorno::Parcelas), "1");
    EXPECT_EQ(retorno::texto(r, retorno::BinCartao), "516292");
    EXPECT_EQ(retorno::texto(r, retorno::TipoCartao), "D");
    EXPECT_EQ(retorno::texto(r, retorno::PortadorCartao), "CLIENTE SIMULADO");
    const auto cliente = retorno::linhas(r, retorno::CupomCliente);
    ASSERT_GE(cliente.size(), 4u);
    EXPECT_EQ(cliente[0], "*** SIMULADOR - SEM VALOR ***");
    EXPECT_NE(std::find(cliente.begin(), cliente.end(), "1a VIA - CLIENTE"), cliente.end());
    EXPECT_EQ(cliente.back(), "") << "the receipt ends in a line feed";
    EXPECT_NE(retorno::linhas(r, retorno::CupomLoja), cliente);
    EXPECT_FALSE(retorno::linhas(r, retorno::CupomReduzido).empty());

    EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFC09=1", "0xFC09=", "0xFCFF=", "0xFC46=", "0xFC02="}));
    EXPECT_EQ(conta("ScopeGetCupomEx("), 1) << "two receipt states fetch once";
    EXPECT_EQ(PEGAULTIMAMENSAGEMCONFIRMACAO(), "TRANSACAO APROVADA");
    EXPECT_EQ(PEGAULTIMAMENSAGEMOPERADOR(), "DIGITE A SENHA");
    EXPECT_EQ(iconeTray, "ScopeOk");
    EXPECT_EQ(esperasDe(2000), 1) << "the approval stays on screen [PRN] TimeWaitAprovado seconds";
    EXPECT_EQ(esperasDe(500), 1);

    // the library is asked for the fields in its own order
    std::vector<std::string> mascaras;
    for (const auto& l : linhas()) {
        if (l.rfind("ScopeObtemCampoExt", 0) != 0) continue;
        std::vector<std::string> a;
        std::string args = l.substr(l.find('(') + 1), x;
        std::istringstream in(args);
        while (std::getline(in, x, ',')) a.push_back(Trim(x));
        const char suf = l[18];
        mascaras.push_back(suf == '(' ? a[1] : suf == '2' ? "2:" + a[3] : "3:" + a[4]);
    }
    EXPECT_EQ(mascaras, (std::vector<std::string>{"1", "16777216", "4", "16384", "256", "4096", "8", "16", "2097152",
                                                  "32", "8388608", "262144", "4194304", "524288", "2:512", "2:8192",
                                                  "3:1", "3:16384"}));
    EXPECT_EQ(conta("ScopeObtemHandle(9)"), 1);
    EXPECT_FALSE(operador->telaAberta()) << "the screen is closed at the end";
    EXPECT_TRUE(caixas->caixas.empty());

    // the screen opened with the title and the amount, "Aguarde..." until the library spoke,
    // and line 1 showed the approval
    const std::vector<std::string> vistos = operador->vistos();
    ASSERT_GE(vistos.size(), 2u);
    EXPECT_EQ(vistos[0], "abre|Zurivudovud EDO -- CARTAO DEBITO|CARTAO DEBITO|R$ 10,00");
    EXPECT_EQ(vistos[1], "linha1|Aguarde...");
    EXPECT_EQ(operador->vistos("linha1|").back(), "linha1|TRANSACAO APROVADA");
}

TEST_F(Fluxo, CreditoParceladoPeloEmissor) {
    prepara(
        "[operacao]\ninicio = ScopeCompraCartaoCredito\n"
        "passo = estado FC09 espera=0\npasso = estado FC0A espera=1\npasso = estado FC0E espera=3\n"
        "passo = estado FC46\npasso = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAOCREDITO("30000", ""), 0);
    RetornoTransacao r;
    int nTipo = 12;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoCredito, r, 0, nullptr, &nTipo, "R$ 300,00", 3, true, "C"), 0);
    EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFC09=0", "0xFC09=", "0xFC0A=1", "0xFC0A=", "0xFC0E=3",
                                                     "0xFC0E=", "0xFC46="}));
    EXPECT_EQ(retorno::texto(r, retorno::Parcelas), "3");
    EXPECT_EQ(retorno::texto(r, retorno::TipoCartao), "C");
    EXPECT_NE(retorno::linhas(r, retorno::CupomCliente).size(), 0u);
}

TEST_F(Fluxo, NegadaTerminaComOCodigoDaBiblioteca) {
    prepara("[operacao]\npasso = ocupado 2\npasso = estado FCFF linha2=\"TRANSACAO NEGADA\"\npasso = fim FFFF\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r, 1, nullptr, nullptr, "R$ 10,00", 0, false, "D"), 0xFFFF);
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(PEGAULTIMAMENSAGEMOPERADOR(), "TRANSACAO NEGADA");
    EXPECT_EQ(PEGAULTIMAMENSAGEMCONFIRMACAO(), "");
    EXPECT_EQ(iconeTray, "TudoOff") << "0xFCFF in the first passes: no green icon";

    // the try-again question shows the library's message
    operador->responde(Passo::MENSAGEMTENTARNOVAMENTE, "", 0);
    EXPECT_FALSE(REINICIARTRANSACAO(0xFFFF));
    operador->confere();
    EXPECT_EQ(operador->vistos("MENSAGEMTENTARNOVAMENTE|"),
              std::vector<std::string>{"MENSAGEMTENTARNOVAMENTE|TRANSACAO NEGADA"});
}

TEST_F(Fluxo, AprovadaSemEstadoDeColeta) {
    prepara("[operacao]\npasso = ocupado 2\npasso = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r), 0);
    EXPECT_EQ(PEGAULTIMAMENSAGEMCONFIRMACAO(), "");
    EXPECT_FALSE(retorno::tem(r, retorno::CupomCliente));
    EXPECT_EQ(retorno::texto(r, retorno::TipoCartao), "");
}

TEST_F(Fluxo, RespostasAutomaticas) {
    const struct {
        const char* nome;
        const char* passos;
        std::function<int32_t(RetornoTransacao&)> roda;
        std::vector<std::string> respostas;
    } casos[] = {
        {"valor da tela", "passo = estado FC34 espera=1234",
         [](RetornoTransacao& r) { return PROCESSATRANSACAO(titulo::CarteirasDigitais, r, 1, nullptr, nullptr, "R$ 12,34"); },
         {"0xFC34=1234", "0xFC34="}},
        {"FC1D opção 2", "passo = estado FC1D espera=0",
         [](RetornoTransacao& r) { return PROCESSATRANSACAO(titulo::Reimpressao, r, 1, nullptr, nullptr, "", 0, false, "", 2); },
         {"0xFC1D=0", "0xFC1D="}},
        {"FC1D opção 1 recusada", "passo = estado FC1D recusa=1",
         [](RetornoTransacao& r) { return PROCESSATRANSACAO(titulo::Reimpressao, r, 1, nullptr, nullptr, "", 0, false, "", 1); },
         {"0xFC1D=1", "0xFC1D="}},
        {"FC1D sem opção", "passo = estado FC1D",
         [](RetornoTransacao& r) { return PROCESSATRANSACAO(titulo::Reimpressao, r); }, {"0xFC1D="}},
        {"FC8F via 0", "passo = estado FC8F espera=0",
         [](RetornoTransacao& r) {
             int via = 0;
             return PROCESSATRANSACAO(titulo::Reimpressao, r, 1, nullptr, nullptr, "", 0, false, "", 0, &via);
         },
         {"0xFC8F=0"}},
        {"telefone", "passo = estado FC2F espera=11\npasso = estado FC72 espera=11987654321",
         [](RetornoTransacao& r) {
             return PROCESSATRANSACAO(titulo::Recarga, r, 1, nullptr, nullptr, "", 0, false, "", 0, nullptr, "11987654321");
         },
         {"0xFC2F=11", "0xFC2F=", "0xFC72=11987654321", "0xFC72="}},
        {"FC0A sem parcelamento", "passo = estado FC0A",
         [](RetornoTransacao& r) { return PROCESSATRANSACAO(titulo::CartaoCredito, r); }, {"0xFC0A="}},
        {"FC0A tipo 11", "passo = estado FC0A espera=2",
         [](RetornoTransacao& r) {
             int tipo = 11;
             return PROCESSATRANSACAO(titulo::CartaoCredito, r, 1, nullptr, &tipo, "", 2, true);
         },
         {"0xFC0A=2", "0xFC0A="}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(std::string("[operacao]\n") + c.passos + "\npasso = aprova\n");
        ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1234"), 0);
        RetornoTransacao r;
        EXPECT_EQ(c.roda(r), 0);
        EXPECT_EQ(respostas(), c.respostas);
        EXPECT_TRUE(violacoes().empty()) << diario();
    }
}

TEST_F(Fluxo, ControleRecusadoEDigitado) {
    prepara("[operacao]\npasso = estado FC12 linha2=\"CONTROLE?\" recusa=1\npasso = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    std::string cControle = "999";
    operador->digitaQuando("CONTROLE?", "123456");
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::Cancelamento, r, 1, &cControle), 0);
    EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFC12=999", "0xFC12=123456"}));
    EXPECT_EQ(cControle, "123456") << "what the operator typed goes back to the caller";
}

TEST_F(Fluxo, DadoDigitadoInvalidoEDepoisAceito) {
    prepara("[operacao]\npasso = estado FC20 linha2=\"DIGITE O CODIGO\" valida=digitos:4\npasso = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    std::vector<std::string> linha2;
    operador->digitaQuando("DIGITE O CODIGO", "12A");
    operador->naDigitacao("DIGITE O CODIGO", [](OperadorGravado& o) {
        EXPECT_EQ(o.dado(), std::string(60, ' ')) << "the field is emptied after each answer";
        o.digita("4321");
    });
    aoEsperar = [&](int ms) {
        if (ms == 1000) linha2.push_back(operador->linha2());
    };
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r), 0);
    EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFC20=12A", "0xFC20=4321"}));
    EXPECT_EQ(linha2, std::vector<std::string>{"Entrada com dado inválido!"}) << "shown for one second";
    const auto l2 = operador->vistos("linha2|");
    const auto aviso = std::find(l2.begin(), l2.end(), "linha2|Entrada com dado inválido!");
    ASSERT_NE(aviso, l2.end());
    ASSERT_NE(aviso + 1, l2.end());
    EXPECT_EQ(*(aviso + 1), "linha2|") << "then cleared";
}

TEST_F(Fluxo, CampoEmBrancoSoComPerguntaOuMaxiFrota) {
    prepara("[operacao]\npasso = estado FC29 linha2=\"OBSERVACAO\"\npasso = estado FC31 linha2=\"CAMPO\"\n"
            "passo = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    // empty at 0xFC29: asked, No keeps the field; then Yes sends it empty
    operador->naDigitacao("OBSERVACAO", [](OperadorGravado& o) { o.confirma(); });
    operador->naDigitacao("OBSERVACAO", [](OperadorGravado& o) { o.confirma(); });
    // empty elsewhere: refused without a question
    operador->naDigitacao("CAMPO", [](OperadorGravado& o) { o.confirma(); });
    operador->digitaQuando("CAMPO", "X");
    caixas->respostas = {0, 1};  // "Não" first, then "Sim"
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r), 0);
    EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFC29=", "0xFC31=X"}));
    ASSERT_EQ(caixas->caixas.size(), 2u);
    EXPECT_EQ(caixas->caixas[0].texto, "Deseja continuar com o campo em branco?");
    EXPECT_EQ(caixas->caixas[0].titulo, "Selecione");
    EXPECT_EQ(caixas->caixas[0].botoes, (std::vector<std::string>{"Não", "Sim"})) << "No is the default";

    // MAXIFROTA takes an empty field, in the taller screen with both display lines
    prepara("[operacao]\npasso = estado FCC5 linha1=\"MAXIFROTA\" linha2=\"KM ATUAL\"\npasso = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    std::string linha1;
    operador->naDigitacao("KM ATUAL", [&](OperadorGravado& o) {
        linha1 = o.linha1();
        o.confirma();
    });
    EXPECT_EQ(PROCESSATRANSACAO(titulo::MaxiFrota, r), 0);
    EXPECT_TRUE(operador->ultimaAbertura().lLinhaDupla);
    EXPECT_EQ(linha1, "MAXIFROTA\r\nKM ATUAL");
    EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFCC5="}));
}

TEST_F(Fluxo, ParcelamentoBanrisul) {
    prepara("[operacao]\npasso = estado FCFE linha2=\"CARTAO Banrisul\"\npasso = estado FC09 espera=0\n"
            "passo = estado FC0B espera=1\npasso = estado FC0C espera=0\npasso = estado FC0A espera=2\n"
            "passo = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    operador->responde(Passo::SELECIONA, "Cartão Banrisul - Selecione o Tipo de Parcelamento", 4);  // Pré-Datado
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r), 0);
    EXPECT_EQ(operador->vistos("SELECIONA|"),
              std::vector<std::string>{"SELECIONA|Cartão Banrisul - Selecione o Tipo de Parcelamento|Tipo de Parcelamento|"
                                       "À Vista;Parcelado com Entrada;Parcelado sem Entrada;Pré-Datado"})
        << "no CDC";
    EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFCFE=", "0xFC09=0", "0xFC09=", "0xFC0B=1", "0xFC0B=",
                                                     "0xFC0C=0", "0xFC0C=", "0xFC0A=2", "0xFC0A="}));
}

TEST_F(Fluxo, RecargaDeCelular) {
    prepara("[operacao]\ninicio = ScopeRecargaCelular\npasso = estado FC70 espera=14\npasso = estado FC2F\n"
            "passo = estado FC72\npasso = estado FC2E espera=2000\npasso = aprova\n"
            "operadoras = 12 OPERADORA A | 14 OPERADORA B | 15 OPERADORA C\nvalores = 1000 | 2000/100/0\n");
    ASSERT_EQ(SCOPERECARGACELULAR(), 0);
    operador->responde(Passo::SELECIONA, "Selecione a operadora", 2);
    operador->digitaQuando("", "11");  // no phone from the caller: typed
    operador->digitaQuando("", "987654321");
    // the value list comes after the operator's
    operador->responde(Passo::SELECIONA, "Selecione o valor", 2);
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::Recarga, r), 0);
    const std::string b(10, ' ');
    EXPECT_EQ(operador->vistos("SELECIONA|"),
              (std::vector<std::string>{"SELECIONA|Selecione a operadora|operadora|12 - OPERADORA A" + b +
                                            ";14 - OPERADORA B" + b + ";15 - OPERADORA C" + b,
                                        "SELECIONA|Selecione o valor|Valores|10,00;20,00"}));
    EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFC70=14", "0xFC70=", "0xFC2F=11", "0xFC72=987654321",
                                                     "0xFC2E=2000", "0xFC2E="}));
}

TEST_F(Fluxo, EscolhaDeixadaSemResposta) {
    // each choice left without an answer cancels the operation in the library
    const struct {
        const char* nome;
        const char* passos;
        const char* janela;  // the sub-dialog the operator leaves ("" for none)
    } casos[] = {
        {"operadora", "passo = estado FC70", "Selecione a operadora"},
        {"valor", "passo = estado FC2E", "Selecione o valor"},
        {"produtos", "passo = estado FCCB", ""},
        {"via", "passo = estado FC8F", ""},
        {"banrisul", "passo = estado FCFE linha2=\"BANRISUL\"", "Cartão Banrisul - Selecione o Tipo de Parcelamento"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(std::string("[operacao]\n") + c.passos + "\npasso = aprova\n");
        ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
        if (*c.janela) operador->responde(Passo::SELECIONA, c.janela, 0);
        RetornoTransacao r;
        EXPECT_EQ(PROCESSATRANSACAO(titulo::Recarga, r), -1);
        ASSERT_FALSE(respostas().empty());
        EXPECT_NE(respostas().back().find(" cancel"), std::string::npos);
        EXPECT_EQ(eventos("# CANCELADA").size(), 1u);
    }
}

TEST_F(Fluxo, ProdutosEViaPelosGanchos) {
    prepara("[operacao]\npasso = estado FCCB espera=\"001;002\"\npasso = estado FC8F espera=2\npasso = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("5000"), 0);
    std::string titulo, valor;
    ganchosFluxoScope().selecionaProdutos = [&](const std::string& t, const std::string& v) {
        titulo = t;
        valor = v;
        return std::string("001;002");
    };
    ganchosFluxoScope().selecionaViaReimpressao = [](int& via) {
        via = 2;
        return true;
    };
    RetornoTransacao r;
    int via = -1;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::ValeCard, r, 1, nullptr, nullptr, "R$ 50,00", 0, false, "", 0, &via), 0);
    EXPECT_EQ(titulo, "VALECARD");
    EXPECT_EQ(valor, "R$ 50,00");
    EXPECT_EQ(via, 2) << "the choice goes back to the caller";
    EXPECT_EQ(conta("ScopeForneceCampo(27, \"001;002\")"), 1);
    EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFCCB=001;002", "0xFCCB=", "0xFC8F=2"}));
}

TEST_F(Fluxo, FC7DTerminaSemChamarABiblioteca) {
    prepara("[operacao]\npasso = estado FC7D\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r), 0xFC7D);
    EXPECT_TRUE(respostas().empty());
}

TEST_F(Fluxo, CancelarDuranteAColeta) {
    // the screen's cancel is its button, F11 and closing the window (the screen's own tests)
    const auto cancela = [](OperadorGravado& o) { o.cancela(); };
    const auto tempo = [](OperadorGravado&) { OperadorGravado::disparaTempo(); };
    const struct {
        const char* nome;
        const char* passo;
        bool aoDigitar;  // acts at the data request, else at once
        OperadorGravado::Acao operador;
        const char* estadoCancelado;
    } casos[] = {
        {"cancelar ao digitar", "passo = estado FC20 linha2=\"DIGITE\"", true, cancela, "0xFC20"},
        {"cancelar com a biblioteca ocupada", "passo = ocupado sempre", false, cancela, "0xFE00"},
        {"tempo esgotado ao digitar", "passo = estado FC20 linha2=\"DIGITE\"", true, tempo, "0xFC20"},
        {"tempo esgotado com a biblioteca ocupada", "passo = ocupado sempre", false, tempo, "0xFE00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(std::string("[operacao]\n") + c.passo + "\npasso = aprova\n");
        ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
        if (c.aoDigitar)
            operador->naDigitacao("DIGITE", c.operador);
        else
            operador->quando("", c.operador);
        RetornoTransacao r;
        EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r), -1);
        EXPECT_EQ(respostas(), std::vector<std::string>{std::string(c.estadoCancelado) + " cancel"});
        EXPECT_EQ(eventos("# CANCELADA").size(), 1u);
        EXPECT_FALSE(operador->telaAberta());
    }
}

// The library may approve while the cancel is on its way, and a cancel has no effect after the
// approval: the approval stands, so the flow reports it approved with its record and the
// session holds it for the POS's decision. A cancel goes only to an operation still running.
TEST_F(Fluxo, CancelarQuandoABibliotecaJaAprovou) {
    enum Momento { Logo, NaEsperaDoOcupado };
    const auto cancela = [](OperadorGravado& o) { o.cancela(); };
    const auto tempo = [](OperadorGravado&) { OperadorGravado::disparaTempo(); };
    const struct {
        const char* nome;
        const char* passos;
        Momento momento;
        OperadorGravado::Acao acao;
        int32_t resultado;
    } casos[] = {
        {"cancelar com a aprovação já dada", "passo = aprova", Logo, cancela, 0},
        {"tempo esgotado com a aprovação já dada", "passo = aprova", Logo, tempo, 0},
        {"cancelar nos 200 ms antes da aprovação", "passo = ocupado 1\npasso = aprova", NaEsperaDoOcupado, cancela, 0},
        {"aprovada durante a espera do cancelamento", "passo = ocupado 1\npasso = aprova", Logo, cancela, 0},
        {"cancelar com a operação já negada", "passo = fim FFFF", Logo, cancela, -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(std::string("[operacao]\ninicio = ScopeCompraCartaoDebito\n") + c.passos + "\nnsu = 424242\n");
        ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
        bool feito = false;
        if (c.momento == Logo) {
            operador->quando("", c.acao);
        } else {
            aoEsperar = [&](int ms) {
                if (ms == 200 && !feito) {
                    feito = true;
                    c.acao(*operador);
                }
            };
        }
        RetornoTransacao r;
        EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r, 1, nullptr, nullptr, "R$ 10,00", 0, false, "D"),
                  c.resultado);
        aoEsperar = nullptr;
        EXPECT_TRUE(respostas().empty()) << "no cancel for an operation that ended";
        EXPECT_TRUE(eventos("# CANCELADA").empty());
        EXPECT_EQ(retorno::texto(r, retorno::NSU), c.resultado == 0 ? "424242" : "");
        FECHASESSAOTEF(1);
        EXPECT_EQ(eventos("# CONFIRMADA").size(), c.resultado == 0 ? 1u : 0u) << diario();
    }
}

// A library that stays busy after the cancel is polled a bounded number of times.
TEST_F(Fluxo, BibliotecaOcupadaDepoisDoCancelamento) {
    prepara("[operacao]\npasso = ocupado sempre\ncodigoCancelamento = FE00\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    operador->quando("", [](OperadorGravado& o) { o.cancela(); });
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r), -1);
    EXPECT_EQ(respostas(), std::vector<std::string>{"0xFE00 cancel"});
    const auto c = chamadas();
    const auto depois = std::find(c.begin(), c.end(), "ScopeResumeParam -> 0");
    ASSERT_NE(depois, c.end());
    EXPECT_EQ(std::count(depois, c.end(), "ScopeStatus -> 0xFE00"), scope::ESPERAS_APOS_CANCELAR + 1);
}

// Every sub-dialog takes the time-out action for itself: afterwards the flow must have it back.
TEST_F(Fluxo, TempoEsgotadoDepoisDeUmaEscolha) {
    prepara("[operacao]\npasso = estado FCFE linha2=\"BANRISUL\"\npasso = estado FC20 linha2=\"DIGITE\"\n"
            "passo = aprova\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    operador->responde(Passo::SELECIONA, "Cartão Banrisul - Selecione o Tipo de Parcelamento", 1);
    operador->naDigitacao("DIGITE", [](OperadorGravado&) { OperadorGravado::disparaTempo(); });
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r), -1);
    EXPECT_EQ(respostas().back(), "0xFC20 cancel");
}

TEST_F(Fluxo, LinhaDaLojaNosComprovantes) {
    config::grava("PRN", "MensagemTEF", config::formaTexto("OBRIGADO PELA PREFERENCIA", 30));
    prepara("[operacao]\npasso = estado FC46\npasso = aprova\n"
            "cupomCliente = SIMULADOR\\nITAUTEC SCOPE\\nCONTROLE 123\\nFIM\\n\n"
            "cupomLoja = SIMULADOR\\nCONTROLE 456\\nFIM\\n\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r), 0);
    const std::string linha = "OBRIGADO PELA PREFERENCIA     ";
    EXPECT_EQ(retorno::linhas(r, retorno::CupomCliente),
              (std::vector<std::string>{"SIMULADOR", "\r", linha, "CONTROLE 123", "FIM", ""}));
    EXPECT_EQ(retorno::linhas(r, retorno::CupomLoja),
              (std::vector<std::string>{"SIMULADOR", "CONTROLE 456\r", linha, "FIM", ""}));
}

TEST_F(Fluxo, ComprovantePromocional) {
    prepara("[operacao]\npasso = estado FC51\npasso = estado FC51\npasso = aprova\n"
            "cupomPromocional = SIMULADOR\\nPROMOCAO\\n\n");
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    RetornoTransacao r;
    EXPECT_EQ(PROCESSATRANSACAO(titulo::CartaoDebito, r), 0);
    EXPECT_EQ(retorno::linhas(r, retorno::CupomPromocional), (std::vector<std::string>{"SIMULADOR", "PROMOCAO", ""}));
    EXPECT_EQ(chaves(r).front(), "CupomPromocional");
}

}  // namespace
}  // namespace kel::teste
