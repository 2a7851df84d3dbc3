#include "platform/gui/Erros.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/win/Processos.h"
#include "src/common/Alertas.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"

namespace kel::gui {

namespace {

std::function<void()>& acaoSair() {
    static std::function<void()> f;
    return f;
}

void escreveRelatorio(const std::string& descricao, const std::string& onde) {
    const std::string arquivo = paths::junta(paths::programa(), "error.log");
    FILE* f = std::fopen(arquivo.c_str(), "ab");
    if (!f) return;
    const DataHora a = relogio::agora();
    std::fprintf(f,
                 "Data e hora: %02d/%02d/%04d %02d:%02d:%02d\r\n"
                 "Programa: %s\r\n"
                 "Local: %s\r\n"
                 "Erro: %s\r\n"
                 "================================================================\r\n",
                 a.data.dia, a.data.mes, a.data.ano, a.hora, a.minuto, a.segundo,
                 win::executavelProprio().c_str(), onde.c_str(), descricao.c_str());
    std::fclose(f);
}

void sair() {
    if (acaoSair()) {
        acaoSair()();
        return;
    }
    std::_Exit(1);
}

}  // namespace

RespostaErro TRATAERRO(const std::string& cDescricao, const std::string& cOnde) {
    escreveRelatorio(cDescricao, cOnde);
    int r = alertas().mostra(Caixa{Icone::Parada, "Erro",
                                   "Ocorreu um erro inesperado:\r\n" + cDescricao +
                                       "\r\n\r\nO relatório foi gravado em error.log.",
                                   {"Repetir", "Sair", "Padrão"}});
    if (r == 0) return RespostaErro::Repetir;
    if (r == 1) return RespostaErro::Sair;
    return RespostaErro::Padrao;
}

void protegido(const char* cOnde, const std::function<void()>& f) {
    for (;;) {
        RespostaErro r;
        try {
            f();
            return;
        } catch (const std::exception& e) {
            r = TRATAERRO(e.what(), cOnde);
        } catch (...) {
            r = TRATAERRO("exceção desconhecida", cOnde);
        }
        if (r == RespostaErro::Padrao) return;
        if (r == RespostaErro::Sair) {
            sair();
            return;
        }
    }
}

void setAcaoSair(std::function<void()> f) { acaoSair() = std::move(f); }
Restaura trocaAcaoSair(std::function<void()> f) { return troca(acaoSair(), std::move(f)); }

void instalaTerminacao() {
    std::set_terminate([] {
        std::string d = "término sem tratamento";
        if (auto e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                d = x.what();
            } catch (...) {
            }
        }
        escreveRelatorio(d, "término do programa");
        std::_Exit(1);
    });
}

}  // namespace kel::gui
