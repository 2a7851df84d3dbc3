// The top-up lists, the digital-wallet menu and the QR-code payment wait.
#include "AmbienteFluxo.h"
#include "src/scope/QrCode.h"
#include "support/LocaleVirgula.h"
#include "src/scope/ScopeRetornos.h"

namespace kel::teste {
namespace {

std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}

TEST(ListasDeRecarga, Operadoras) {
    std::string b(2002, '\0');
    b.replace(0, 2, bytes({3, 0}));
    const char* nomes[] = {"VIVO", "CLARO", "UMA OPERADORA DE NOME LONGO"};
    const int codigos[] = {12, 14, 200};
    for (int i = 0; i < 3; ++i) {
        b[2 + 22 * i] = static_cast<char>(codigos[i]);
        const std::string n = std::string(nomes[i]).substr(0, 21);
        b.replace(3 + 22 * i, n.size(), n);
    }
    const auto l = RETORNAARRAYOPERADORA(b);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], (std::pair<std::string, int>{"12 - VIVO" + std::string(17, ' '), 12}));
    EXPECT_EQ(l[2], (std::pair<std::string, int>{"200 - UMA OPERADORA DE NOME", 200}));

    b.replace(0, 2, bytes({0xFF, 0xFF}));  // -1
    EXPECT_TRUE(RETORNAARRAYOPERADORA(b).empty());
    b.replace(0, 2, bytes({0x10, 0x27}));  // 10000: never read past the buffer
    EXPECT_EQ(RETORNAARRAYOPERADORA(b).size(), 90u);
}

TEST(ListasDeRecarga, Valores) {
    std::string b(427, '\0');
    b[25] = 12;
    for (int i = 0; i < 12; ++i)
        b.replace(26 + 36 * i, 36, (i == 0 ? std::string("000000001250") : "0000000" + std::to_string(10000 + i * 1000).substr(0, 5)) +
                                       "000000000100" + "000000000000");
    const auto l = RETORNAVALORESRECARGA(b);
    ASSERT_EQ(l.size(), 10u) << "at most 10 fixed values";
    EXPECT_DOUBLE_EQ(l[0].first, 12.5);
    EXPECT_EQ(l[0].second, "1250");
    EXPECT_EQ(l[1].second, "11000");

    const Mapa h = HASHVALORRECARGA(10, std::nullopt, 1, 2);
    EXPECT_EQ(h.at(0).first, "nValorMinimo");
    EXPECT_EQ(h.get("nValorMaximo").numero(), 10);
    EXPECT_EQ(h.get("nValorCusto").numero(), 2);
}

// Under a decimal-comma locale, as a shop runs, the value still goes as its cents digits.
TEST(ListasDeRecarga, ValoresComLocaleDeVirgula) {
    KEL_COM_LOCALE_VIRGULA(local);
    std::string b(427, '\0');
    const char* valores[] = {"000000001250", "000000000005", "000000011000"};
    b[25] = 3;
    for (int i = 0; i < 3; ++i) b.replace(26 + 36 * i, 36, std::string(valores[i]) + std::string(24, '0'));
    const auto l = RETORNAVALORESRECARGA(b);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].second, "1250");
    EXPECT_EQ(l[1].second, "005");
    EXPECT_EQ(l[2].second, "11000");
    EXPECT_DOUBLE_EQ(l[0].first, 12.5);
}

class Carteiras : public AmbienteFluxo {
protected:
    void SetUp() override {
        AmbienteFluxo::SetUp();
        // digital wallets on: the library needs its thin-client settings
        ATUALIZASCOPEINI("0001", "001", "127.0.0.1", "2046", "127.0.0.1", "2047", 60, true, false, true, "C:\\", "", 0);
    }
    static std::string cenarioCarteira(const std::string& pinpad, const std::string& extra = "") {
        return "[pinpad]\n" + pinpad +
               "\n[operacao]\ninicio = ScopeCarteiraVirtualEx\npasso = ocupado 2\n"
               "passo = estado FC34 linha2=\"VALOR DA COMPRA\" espera=2500\n"
               "passo = estado FC87 linha2=\"SELECIONE A CARTEIRA\"\n"
               "passo = estado FCF3 linha1=\"PIX\" linha2=\"AGUARDANDO PAGAMENTO\"\n"
               "passo = estado FC46 linha1=\"PAGAMENTO APROVADO\"\npasso = aprova\n"
               "menu = PIX | CARTEIRA SIMULADA\nidPix = PIX777001\n" + extra;
    }
    std::string qrPng() const { return dir / "QRCode.png"; }
    // The wallet menu answered with its first item.
    void escolhePix() { operador->responde(Passo::MENUCARTEIRASDIGITAIS, "", 1); }
    int32_t vendeCarteira(RetornoTransacao& r) {
        if (SCOPECARTEIRAVIRTUALEX(0, 0) != 0) return -99;
        return PROCESSATRANSACAO(titulo::CarteirasDigitais, r, 1, nullptr, nullptr, "R$ 25,00");
    }
};

TEST_F(Carteiras, PagaComQrCodeNaTelaENoPinPad) {
    prepara(cenarioCarteira("qrcode = sim\nlargura = 240\naltura = 320"));
    escolhePix();
    std::string origem, linha1;
    operador->noQrCode([&](OperadorGravado& o) {
        origem = o.qrCode();
        linha1 = o.linha1();
        EXPECT_EQ(conta("ScopePPMMFileLoad("), 1) << "on the PIN pad before the operator can act";
        o.pagaQrCode();
    });
    RetornoTransacao r;
    EXPECT_EQ(vendeCarteira(r), 0);
    EXPECT_EQ(origem, qrPng());
    EXPECT_EQ(linha1, "PIX\r\nAGUARDANDO PAGAMENTO");
    EXPECT_EQ(operador->vistos("MENUCARTEIRASDIGITAIS|"),
              std::vector<std::string>{"MENUCARTEIRASDIGITAIS|PIX;CARTEIRA SIMULADA"});
    EXPECT_EQ(operador->vistos("EXECUTACOMAVISO|"),
              std::vector<std::string>{"EXECUTACOMAVISO|Carregando QR Code no pinpad, aguarde..."});
    EXPECT_EQ(operador->vistos("qrcode"), (std::vector<std::string>{"qrcode|" + qrPng(), "qrcode fim"}));
    EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFC34=2500", "0xFC34=", "0xFC87=1", "0xFCF3=", "0xFC46="}));
    EXPECT_EQ(conta("ScopeMenuSelecionaItem(0)"), 1);
    // the picture went to the PIN pad at the side it can show, and left it again
    EXPECT_EQ(conta("\"QRCODE00\" tipo=49 \"" + qrPng() + "\", 235x235"), 1) << diario();
    int l = 0, a = 0;
    ASSERT_TRUE(qrcode::dimensoesPng(qrPng(), l, a));
    EXPECT_EQ(l, 235);
    const auto c = chamadas();
    const auto apos = std::find(c.begin(), c.end(), "ScopePPMMFileDelete -> 0");
    ASSERT_NE(apos, c.end());
    EXPECT_EQ(std::vector<std::string>(apos, apos + 3),
              (std::vector<std::string>{"ScopePPMMFileDelete -> 0", "ScopePPOpenSecure -> 14", "ScopePPClose -> 0"}));
    EXPECT_EQ(retorno::texto(r, retorno::IdPix), "PIX777001");
    EXPECT_EQ(chaves(r).back(), "IdPix");
    EXPECT_TRUE(caixas->caixas.empty());
}

TEST_F(Carteiras, EsperaDoQrCodeTerminaSemPagamento) {
    const struct {
        const char* nome;
        OperadorGravado::Acao operador;
    } casos[] = {
        {"cancelar", [](OperadorGravado& o) { o.cancela(); }},
        {"tempo da transação esgotado", [](OperadorGravado&) { OperadorGravado::disparaTempo(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(cenarioCarteira("qrcode = sim\nlargura = 240\naltura = 320"));
        escolhePix();
        operador->noQrCode(c.operador);
        RetornoTransacao r;
        EXPECT_EQ(vendeCarteira(r), -1);
        EXPECT_EQ(conta("ScopePPMMFileDelete("), 1) << "the picture leaves the PIN pad";
        EXPECT_EQ(respostas().back(), "0xFC46 cancel") << "acknowledged, then cancelled at the next pass";
        EXPECT_EQ(eventos("# CANCELADA").size(), 1u);
        EXPECT_FALSE(retorno::tem(r, retorno::IdPix));
        EXPECT_EQ(operador->vistos("qrcode").back(), "qrcode fim") << "the code leaves the screen";
    }
}

// The QR-code wait ended by the operator or the time-out is acknowledged, and the library may
// approve right then (the customer had paid): the payment stands and is reported approved.
TEST_F(Carteiras, EsperaDoQrCodeTerminaComAAprovacaoDada) {
    const struct {
        const char* nome;
        OperadorGravado::Acao operador;
    } casos[] = {
        {"cancelar", [](OperadorGravado& o) { o.cancela(); }},
        {"tempo da transação esgotado", [](OperadorGravado&) { OperadorGravado::disparaTempo(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara("[operacao]\ninicio = ScopeCarteiraVirtualEx\npasso = estado FC34 espera=2500\n"
                "passo = estado FCF3 linha2=\"AGUARDANDO PAGAMENTO\"\npasso = aprova\nidPix = PIX777002\n");
        operador->noQrCode(c.operador);
        RetornoTransacao r;
        EXPECT_EQ(vendeCarteira(r), 0);
        EXPECT_EQ(respostas(), (std::vector<std::string>{"0xFC34=2500", "0xFC34=", "0xFCF3="}));
        EXPECT_TRUE(eventos("# CANCELADA").empty());
        EXPECT_EQ(retorno::texto(r, retorno::IdPix), "PIX777002");
        EXPECT_EQ(operador->vistos("qrcode").back(), "qrcode fim");
        FECHASESSAOTEF(1);
        EXPECT_EQ(eventos("# CONFIRMADA").size(), 1u);
    }
}

TEST_F(Carteiras, PinPadSemFigurasFicaSoNaTela) {
    prepara(cenarioCarteira("qrcode = nao"));
    escolhePix();
    operador->noQrCode([](OperadorGravado& o) { o.pagaQrCode(); });
    RetornoTransacao r;
    EXPECT_EQ(vendeCarteira(r), 0);
    EXPECT_EQ(conta("ScopePPGetInfoEx("), 1);
    EXPECT_TRUE(operador->vistos("EXECUTACOMAVISO|").empty()) << "no wait box";
    EXPECT_EQ(conta("ScopePPMMFileLoad("), 0) << "the code stays on the screen only";
    EXPECT_EQ(conta("ScopePPMMFileDelete("), 0);
}

// The picture of an earlier payment must never stand for this one.
TEST_F(Carteiras, QrCodeQueNaoSaiNaoMostraFiguraAntiga) {
    const struct {
        const char* nome;
        const char* extra;
        bool pastaNoCaminho;  // the picture cannot be written
    } casos[] = {
        {"sem texto do QR code", "qrcode = \n", false},
        {"figura que não se grava", "", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(cenarioCarteira("qrcode = sim\nlargura = 240\naltura = 320", c.extra));
        std::filesystem::remove_all(qrPng());
        if (c.pastaNoCaminho) {
            std::filesystem::create_directories(qrPng());
            escreve(qrPng() + "/x", "x");
        } else {
            ASSERT_EQ(QRCODE("PAGAMENTO ANTERIOR", qrPng()), 0);
        }
        escolhePix();
        bool semFigura = false;
        operador->noQrCode([&](OperadorGravado& o) {
            semFigura = o.qrCode().empty() && (c.pastaNoCaminho || !existe(qrPng()));
            o.pagaQrCode();
        });
        RetornoTransacao r;
        EXPECT_EQ(vendeCarteira(r), 0);
        EXPECT_TRUE(semFigura);
        EXPECT_EQ(conta("ScopePPMMFileLoad("), 0) << "nothing goes to the PIN pad";
        EXPECT_EQ(conta("ScopePPGetInfoEx("), 0);
        std::filesystem::remove_all(qrPng());
    }
}

// The library's items reach the menu in its order, and the operator's choice comes back
// (the keys and buttons of the menu are the Qt dialog's own tests).
TEST_F(Carteiras, MenuDeCarteiras) {
    std::string menu, esperado;
    for (int i = 1; i <= 12; ++i) {
        menu += (i > 1 ? " | " : "") + std::string("CARTEIRA ") + std::to_string(i);
        esperado += (i > 1 ? ";" : "") + std::string("CARTEIRA ") + std::to_string(i);
    }
    for (int escolha : {11, 0}) {
        SCOPED_TRACE(escolha);
        prepara(cenarioCarteira("", "menu = " + menu + "\n"));
        ASSERT_EQ(SCOPECARTEIRAVIRTUALEX(0, 0), 0);
        const auto antes = operador->vistos("MENUCARTEIRASDIGITAIS|").size();
        operador->responde(Passo::MENUCARTEIRASDIGITAIS, "", escolha);
        EXPECT_EQ(MENUCARTEIRASDIGITAIS(), escolha);
        const auto vistos = operador->vistos("MENUCARTEIRASDIGITAIS|");
        ASSERT_EQ(vistos.size(), antes + 1);
        EXPECT_EQ(vistos.back(), "MENUCARTEIRASDIGITAIS|" + esperado);
        SCOPERESUMEPARAM(0xFE00, "", 4, 2);
    }
}

// The library writes its items and leaves the rest of the 4096 blanks alone: the menu ends at
// the first blank item, and the operator's last button is the library's last item.
TEST_F(Carteiras, MenuTerminaNoPrimeiroItemEmBranco) {
    const struct {
        int itens;   // in the library's menu
        int vistos;  // on the operator's menu
    } casos[] = {{1, 1}, {2, 2}, {15, 15}, {16, 15}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.itens);
        std::string menu, esperado;
        for (int i = 1; i <= c.itens; ++i) {
            menu += (i > 1 ? " | " : "") + std::string("CARTEIRA ") + std::to_string(i);
            if (i <= c.vistos) esperado += (i > 1 ? ";" : "") + std::string("CARTEIRA ") + std::to_string(i);
        }
        prepara(cenarioCarteira("", "menu = " + menu + "\n"));
        operador->responde(Passo::MENUCARTEIRASDIGITAIS, "", c.vistos);
        operador->noQrCode([](OperadorGravado& o) { o.pagaQrCode(); });
        RetornoTransacao r;
        EXPECT_EQ(vendeCarteira(r), 0);
        operador->confere();
        EXPECT_EQ(operador->vistos("MENUCARTEIRASDIGITAIS|").back(), "MENUCARTEIRASDIGITAIS|" + esperado);
        EXPECT_EQ(conta("ScopeMenuSelecionaItem(" + std::to_string(c.vistos - 1) + ") -> 0"), 1) << diario();
        FECHASESSAOTEF(1);
    }
}

}  // namespace
}  // namespace kel::teste
