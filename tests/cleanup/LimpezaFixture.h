// The daily clean-up on a temporary program folder that is also the current folder, with
// the sales tables open as the init step leaves them, a fixed day, the Qt GUI headless for
// the status window, and a recorder that fails the test on any message box.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/PonteQt.h"
#include "platform/win/Arquivos.h"
#include "src/common/Configuracao.h"
#include "src/common/Hash.h"
#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/supervisor/LimpezaDiaria.h"
#include "src/supervisor/StatusConexao.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "support/AlertasGravados.h"
#include "support/AplicacaoTeste.h"
#include "support/PastaPrograma.h"
#include "support/TempDir.h"

namespace kel::teste {

// The texts of the status windows shown now.
inline std::vector<std::string> textosDeStatus() {
    std::vector<std::string> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "STATUSCONEXAO2" && w->isVisible()) {
            auto* l = w->findChild<QWidget*>(QString::number(ID_STATUS_MENSAGEM));
            r.push_back(l ? gui::deQt(l->property("text").toString()) : "");
        }
    return r;
}

class Limpeza : public PastaPrograma {
protected:
    void SetUp() override {
        garanteAplicacao();
        alertas = std::make_unique<ComAlertas>(false);
        preparaPasta(dir.path());
    }
    void TearDown() override {
        dbf::areas().fechaTodas();
        win::instalaOperacoesArquivos(nullptr);
        relogio::setAgora({});
        alertas.reset();
        gui::esperaServindo(0);  // windows closed by the test go now
        PastaPrograma::TearDown();
    }

    // Makes `pasta` the program and current folder, with the tables open and empty.
    void preparaPasta(const std::string& pasta) {
        dbf::areas().fechaTodas();
        if (pastaAnterior.empty()) pastaAnterior = std::filesystem::current_path();
        std::filesystem::current_path(pasta);
        PastaPrograma::SetUp();
        paths::setPrograma(pasta);
        config::reinicia();
        relogio::setAgora([this] { return DataHora{dia, 10, 0, 0, 0}; });
        ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    }

    static Data diasAtras(const Data& d, int n) { return somaDias(d, -n); }
    Data atras(int n) const { return diasAtras(dia, n); }

    // One sale row in `control`; `exclui` marks it deleted.
    void venda(const Data& d, const std::string& controle, double valor = 10, bool exclui = false,
               const std::string& connecty = " ") {
        dbf::Tabela* t = dbf::areas().area("CONTROL");
        ASSERT_TRUE(t && t->adiciona());
        t->poeData("DATA", d);
        t->poeTexto("HORA", "101500");
        t->poeTexto("CONTROLE", controle);
        t->poeNumero("VALOR", valor);
        t->poeTexto("CONNECTY", connecty);
        if (exclui) t->exclui();
        t->confirma();
        t->destrava();
    }
    void cancelamentoShipay(const Data& d, const std::string& id, const std::string& status) {
        dbf::Tabela* t = dbf::areas().area("SHIPOFF");
        ASSERT_TRUE(t && t->adiciona());
        t->poeTexto("IDSHIPAY", id);
        t->poeTexto("STATUS", status);
        t->poeData("DATA", d);
        t->confirma();
        t->destrava();
    }

    // The visible rows of a table file, read through a handle of its own: the field's
    // trimmed text of each row in record order, and the sum of a numeric field.
    static std::vector<std::string> linhas(const std::string& arquivo, const std::string& campo) {
        std::vector<std::string> r;
        auto t = dbf::Tabela::abre(arquivo, false);
        if (!t) return {"<" + arquivo + " ilegível>"};
        for (t->vaiTopo(); !t->eof(); t->pula(1)) r.push_back(Trim(t->texto(campo)));
        return r;
    }
    static double soma(const std::string& arquivo, const std::string& campo) {
        double s = 0;
        auto t = dbf::Tabela::abre(arquivo, false);
        if (!t) return -1;
        for (t->vaiTopo(); !t->eof(); t->pula(1)) s += t->numero(campo);
        return s;
    }
    // The open table's rows by the order of a tag.
    static std::vector<std::string> abertas(const std::string& alias, const std::string& campo) {
        std::vector<std::string> r;
        dbf::Tabela* t = dbf::areas().area(alias);
        if (!t) return {"<" + alias + " fechada>"};
        t->setOrdem(1);
        for (t->vaiTopo(); !t->eof(); t->pula(1)) r.push_back(Trim(t->texto(campo)));
        return r;
    }

    std::string md5Guardado() { return TEFCONFINI().Get("configuraTEF.ini", "MD5"); }
    std::string md5Atual() { return md5ArquivoHex(GETINIOBJECT().arquivo()); }
    std::string logDoDia() { return le(paths::junta(paths::programa(), "Kelvoran" + DDMMAAAA(dia, "-") + ".log")); }

    Data dia{2024, 2, 4};
    std::unique_ptr<ComAlertas> alertas;
};

}  // namespace kel::teste
