// The reprint's questions in Qt: "SELECIONAREIMPRESSAOULTIMOCUPOM" and
// "SELECIONAVIAREIMPRESSAO", buttons with numeric-pad and F11 keys.
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Modelos.h"
#include "src/dialogs/Teclas.h"

namespace kel::dialogos::qt {

namespace {

void registraModelos() {
    static const bool feito = [] {
        registraModelo({"SELECIONAREIMPRESSAOULTIMOCUPOM", "Reimpressão de Cupom", 300, 190,
                        {botao(501, 10, 10, 280, 50, "1 - Ultima transação"),
                         botao(4001, 10, 70, 280, 50, "0 - Selecionar transação"),
                         botao(503, 10, 130, 280, 50, "F11 - Encerrar")}});
        registraModelo({"SELECIONAVIAREIMPRESSAO", "Selecione qual via será reimpressa", 300, 250,
                        {botao(501, 10, 10, 280, 50, "0 - Todos"), botao(503, 10, 70, 280, 50, "1 - Via Lojista"),
                         botao(4001, 10, 130, 280, 50, "2 - Via Portador"),
                         botao(4002, 10, 190, 280, 50, "F11 - Encerrar")}});
        return true;
    }();
    (void)feito;
}

// Buttons (id, result) with their keys; the result of the button that closed it, or `sai`.
int perguntaBotoes(const char* cModelo, const std::vector<std::pair<int, int>>& aBotoes,
                   const std::vector<int>& aTeclas, int sai) {
    registraModelos();
    Dialogo dlg(cModelo);
    MapaBotoes hBotoes;
    TeclasAtalho teclas;
    for (std::size_t i = 0; i < aBotoes.size(); ++i) {
        Botao* b = dlg.botao(aBotoes[i].first);
        if (!b) continue;
        const std::string nome = std::to_string(aBotoes[i].first);
        hBotoes.set(nome, b);
        teclas.push_back({aTeclas[i], nome, ""});
        const int r = aBotoes[i].second;
        b->setAcao([&dlg, r] { dlg.done(r + 100); });
    }
    dlg.aoTeclar = [&](int vk, Qt::KeyboardModifiers mods) {
        for (const auto& t : teclas)
            if (t.nTecla == vk) {
                CLICABOTAOCONFORMETECLA(vk, hBotoes, teclas, mods);
                return true;
            }
        return false;
    };
    dlg.aoMostrar = [&dlg] { FORCAJANELAAPARECER(&dlg); };
    dlg.registraTempo();
    const int n = dlg.executa();
    if (dlg.fechadoPorTempo() || n < 100) return sai;
    return n - 100;
}

}  // namespace

int ultimaOuSelecionada() {
    return perguntaBotoes("SELECIONAREIMPRESSAOULTIMOCUPOM", {{501, 1}, {4001, 2}, {503, 0}},
                          {VK_NUMPAD0 + 1, VK_NUMPAD0, VK_F11}, 0);
}

int viaReimpressao() {
    return perguntaBotoes("SELECIONAVIAREIMPRESSAO", {{501, 0}, {503, 1}, {4001, 2}, {4002, -1}},
                          {VK_NUMPAD0, VK_NUMPAD0 + 1, VK_NUMPAD0 + 2, VK_F11}, -1);
}

}  // namespace kel::dialogos::qt
