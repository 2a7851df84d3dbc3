#include "src/scope/ScopeRetornos.h"

#include <map>

#include "src/common/Alertas.h"

namespace kel {

namespace {

struct Tabela {
    std::vector<std::pair<int32_t, std::string>> ordem;
    std::map<int32_t, std::size_t> indice;
};

Tabela* g_tabela = nullptr;
int g_construcoes = 0;

// Texts as the library's manual gives them, fragments of the manual's page footers included.
const std::pair<int32_t, const char*> kCodigos[] = {
        {0x0001, "Operação em processamento"},
        {0x0002, "Notificar o operador com a mensagem recebida do PIN-Pad"},
        {0x0004, "Pressionada a tecla de função #1"},
        {0x0005, "Pressionada a tecla de função #2"},
        {0x0006, "Pressionada a tecla de função #3 Manual do desenvolvedor"},
        {0x0007, "Pressionada a tecla de função #4"},
        {0x0008, "Pressionada a tecla \"Limpar/Clear\""},
        {0x000A, "Necessária operação previa"},
        {0x000B, "Parâmetro inválido"},
        {0x000C, "Time-out - esgotado o tempo de resposta"},
        {0x000D, "Operação cancelada"},
        {0x000E, "PIN-Pad já foi aberto"},
        {0x000F, "PIN-Pad não foi aberto"},
        {0x0010, "Erro interno de execução"},
        {0x0011, "Função não suportada"},
        {0x0012, "Função não disponível"},
        {0x0013, "Ausência de dado mandatorio para o processamento"},
        {0x0014, "Tabelas expiradas"},
        {0x0015, "Erro ao tentar gravar tabelas (falta de espaço, por exemplo)"},
        {0x0016, "Aplicação da rede adquirente não existe no PIN-Pad"},
        {0x001E, "Erro de comunicação: porta serial do PIN-Pad provavelmente ocupada"},
        {0x001F, "Erro de comunicação: PIN-Pad provavelmente desconectado ou problemas com a interface serial. Pode ser que a porta que está passando como parâmetro esteja errada"},
        {0x0020, "Status informado pelo PIN-Pad não é conhecido"},
        {0x0021, "Mensagem recebida do PIN-Pad possui formato inválido"},
        {0x0022, "Tempo esgotado ao esperar pela resposta do PIN-Pad (no caso de comandos não-blocantes)"},
        {0x0028, "Erro interno do PIN-Pad"},
        {0x0029, "Erro de leitura do cartão magnêtico"},
        {0x002A, "Erro na captura do PIN (senha) - Master Key pode não estar presente"},
        {0x002B, "Não há cartão inteligente presente no acoplador. Cartão removido"},
        {0x002C, "PIN-Pad não pode processar a captura de PIN temporariamente devido a questões de segurança (como quando é atingido o limite de capturas dentro de um intervalo de tempo)"},
        {0x0032, "Erro genérico no módulo SAM"},
        {0x0033, "SAM ausente, \"mudo\", ou com erro de comunicação"},
        {0x0034, "SAM inválido, desconhecido ou com problemas"},
        {0x003C, "Cartão não responde (\"mudo\") ou chip não presente"},
        {0x003D, "Erro de comunicação do PIN-Pad com o cartão inteligente"},
        {0x003E, "Cartão do tipo inválido ou desconhecido, não pode ser tratado (não é EMV nem TIBC v1)"},
        {0x003F, "Cartão bloqueado por número excessivo de senhas incorretas (somente para Easy-Entry TIBC v1)"},
        {0x0040, "Cartão TIBC v1 não autenticado pelo módulo SAM (somente para Easy-Entry TIBC v1)"},
        {0x0041, "Cartão TIBC v1 expirado (somente para Easy-Entry TIBC v1)"},
        {0x0042, "Cartão com erro de estrutura - arquivos estão faltando"},
        {0x0043, "Cartão foi invalidado. Se o cartão for TIBC v1, quando seleção de arquivo ou ATR retornar status \"6284\". Se o cartão for EMV, quando seleção de aplicação retornar status \"6A81\""},
        {0x0044, "Cartão com problemas. Esse status é válido para muitas ocorrências no processamento de cartôes TIBC v1 e EMV onde o cartão não se comporta conforme o esperado e a transação deve ser finalizada"},
        {0x0045, "O cartão, seja TIBC v1 ou EMV, comporta-se corretamente porêm possui dados inválidos ou inconsistentes"},
        {0x0046, "Cartão sem nenhuma aplicação disponível para as condições pedidas (ou cartão é reconhecido como TIBC v1 ou EMV mas não possui nenhuma aplicação compatível com a requerida). Manual do desenvolvedor SCOPE - Solução Completa para Pagamento Eletrônico - V2.25 - Versão 1 Revisão 13"},
        {0x0047, "Somente para cartão EMV. A aplicação selecionada não pode ser utilizada neste terminal pois o \"Get Processing Options\" retornou status \"6985\""},
        {0x0048, "Somente para aplicação de moedeiro. O saldo do moedeiro é insuficiente para a operação"},
        {0x0049, "Somente para aplicação de moedeiro. O limite máximo para a operação foi excedido"},
        {0x00C8, "Transação negada na funcao PP_GoOnChip()"},
        {0x00C9, "Transação negada na funcao PP_GoOnChip()"},
        {0x00CA, "Memoria não alocada para a estrutura do PIN-Pad compartilhado"},
        {0x00CB, "Erro alocando memoria"},
        {0x00CC, "Memoria insuficiente para receber os dados"},
        {0x00CD, "PIN-Pad já aberto via SCOPE"},
        {0x00CE, "Nâo foi possível definir a Master Key a ser utilizada"},
        {0x00CF, "Nâo foi possível definir o Estado de coleta no PIN-Pad"},
        {0x00D0, "Erro no parâmetro da função GetPIN"},
        {0x00D1, "PIN-Pad não configurado"},
        {0x00D2, "Display não permitido neste momento ou situação"},
        {0x00D3, "PIN-Pad não foi aberto pela aplicação"},
        {0x00D4, "Time-out do cliente / usuário"},
        {0xFA01, "Parâmetro 1 inválido"},
        {0xFA02, "Parâmetro 2 inválido"},
        {0xFA03, "Parâmetro 3 inválido"},
        {0xFA04, "Parâmetro 4 inválido"},
        {0xFA05, "Parâmetro 5 inválido"},
        {0xFB01, "Não foi possível criar a \"thread\" na coleta de dados"},
        {0xFB02, "Erro na montagem do serviço pela API"},
        {0xFB03, "Erro ao verificar mensagem - mensagem inválida"},
        {0xFB04, "Erro ao montar mensagem"},
        {0xFB05, "Erro no arquivo de controle da TEF"},
        {0xFB06, "Erro no contexto do arquivo de TEF (não mais utilizado)"},
        {0xFB07, "Erro na totalização de TEF"},
        {0xFB08, "Erro no arquivo de controle utilizado finalização no ciclo multi-TEF"},
        {0xFB09, "Estourou o número máximo de TEF numa sessão multi-TEF"},
        {0xFB0A, "Não salvou a mensagem de confirmação para o SAB"},
        {0xFB0B, "Não salvou a mensagem de desfazimento para o SAB"},
        {0xFE00, "A transação em andamento - a aplicação deve aguardar"},
        {0xFE01, "SCOPE API não foi inicializada corretamente"},
        {0xFE02, "SCOPE API já foi inicializada corretamente"},
        {0xFE03, "Existe transação suspensa"},
        {0xFE04, "Não existe transação suspensa"},
        {0xFE05, "API ainda não fez nenhuma transação após a inicialização. A aplicação está tentando obter um handle sem ter feito nenhuma transação desde última conexão com o ScopeSRV"},
        {0xFE06, "Logon duplicado"},
        {0xFE07, "Protocolo não suportado - SCOPE Client com versão de protocolo superior ao SCOPE Server"},
        {0xFE08, "POS não cadastrado"},
        {0xFE09, "Servidor não configurado no arquivo scope.ini"},
        {0xFE0A, "Não há mais PDV's disponíveis. Erro retornado quando a aplicação passa o caractere '#' como PDV para que o SCOPE Server lhe da um número de PDV válido, mas não há\xA0" "mais PDV's disponíveis"},
        {0xFE0B, "Protocolo incompatível - SCOPE Client com versão de protocolo extremamente antigo (P00, P01 ou P02)"},
        {0xFE0C, "Não pode mais desfazer uma transação que já iniciou o ciclo de finalização - situação que pode ocorrer apos queda de energia ou na inicialização da aplicação"},
        {0xFE0D, "Não há arquivo com dados da transação anterior salvo"},
        {0xFF00, "ScopeSrv off-line ou o IP configurado no arquivo scope.ini está apontando para a máquina errada"},
        {0xFF01, "Instituição off-line"},
        {0xFF02, "Transação cancelada pelo operador ou no caso de um estorno via REDECARD: estorno fora do prazo permitido, validade não confere"},
        {0xFF03, "Serviço ou BIN não configurado"},
        {0xFF04, "Transação já foi cancelada"},
        {0xFF05, "Transação não encontrada"},
        {0xFF06, "Transação não permite cancelamento"},
        {0xFF07, "Dados informados não conferem com a transação original"},
        {0xFF08, "Erro no acesso ao banco de dados"},
        {0xFF09, "Time-out no acesso ao banco de dados"},
        {0xFF0A, "Banco de dados off-line"},
        {0xFF0B, "Transação abortada pelo aplicativo"},
        {0xFF0C, "Transação não implementada Manual do desenvolvedor"},
        {0xFF0D, "Handle inválido (ver Obtendo handle)"},
        {0xFF0E, "Taxa de serviço é inválida"},
        {0xFF0F, "Taxa de serviço excede limite"},
        {0xFF10, "Dado inválido"},
        {0xFF11, "Não existe cupom válido"},
        {0xFF12, "Area reservada para o buffer é insuficiente para o SCOPE Client preencher com os dados solicitados"},
        {0xFF13, "Limite inválido - inferior ao permitido"},
        {0xFF14, "Transação desfeita"},
        {0xFF15, "Digitação não permitida"},
        {0xFF16, "Memória insuficiente"},
        {0xFF17, "\"Service Code\" inválido"},
        {0xFF18, "Data inválida"},
        {0xFF19, "Cartão vencido"},
        {0xFF1A, "Cartão inválido"},
        {0xFF1B, "Desfazimento não disponível"},
        {0xFF1C, "Erro na impressão do cupom"},
        {0xFF1D, "Sessão em andamento - a transação solicitada deve ser única numa sessão de TEF, ou seja, não pode ser chamada se há transações na sessão de TEF atual"},
        {0xFF1E, "Transação já efetuada"},
        {0xFF1F, "Inserir chip do cartão"},
        {0xFF20, "Controle obrigatório"},
        {0xFF21, "Pré-autorização obrigatória"},
        {0xFF22, "Serviço não configurado"},
        {0xFF23, "Serviço não definido"},
        {0xFF24, "Número de parcelas inválidas"},
        {0xFF25, "Valor inválido"},
        {0xFF26, "Serviço ou BIN não configurado para Visanet"},
        {0xFF27, "Estado de coleta não definido"},
        {0xFF28, "Operação não permitida"},
        {0xFF29, "CNPJ/CPF inválido"},
        {0xFF2A, "Primeiro bloco do código de barras está inválido"},
        {0xFF2B, "Segundo bloco do código de barras está inválido"},
        {0xFF2C, "Terceiro bloco do código de barras está inválido"},
        {0xFF2D, "Quarto bloco do c¢digo de barras está inválido"},
        {0xFF2E, "Dados adicionais AID do chip do cartão inexistente"},
        {0xFF30, "Autorizador retornou dados inválidos"},
        {0xFF31, "Conta não permitida"},
        {0xFF32, "Conta vencida"},
        {0xFF33, "Não existe resumo"},
        {0xFF34, "Código de barra inválido"},
        {0xFF35, "Erro na consistência do DAC"},
        {0xFF36, "Erro no envio da confirmação ou desfazimento da transação anterior"},
        {0xFF37, "Serviço invertido - a aplicação está tentando fazer uma transação de débito com um cartão de crédito ou vice-versa"},
        {0xFF38, "Cartão não permitido"},
        {0xFF39, "Permitido somente a coleta do CPF - consulta de cheque"},
        {0xFF3A, "Erro interno na execução da coleta"},
        {0xFF3B, "Lista (de produtos, de medicamentos, etc.) não está disponível"},
        {0xFF3C, "Erro de leitura do cartão"},
        {0xFF3D, "Controle inválido"},
        {0xFF3E, "Erro ao enviar mensagem para o servidor"},
        {0xFF3F, "Interface SAB não inicializada"},
        {0xFF40, "Erro: dados ainda não disponíveis (SAB)"},
        {0xFF41, "Erro: dados indisponíveis (SAB)Manual do desenvolvedor"},
        {0xFF42, "Servidor SAB off-line"},
        {0xFF43, "Erro de conexão entre SCOPE e SAB"},
        {0xFF44, "Erro no NSU recebido"},
        {0xFF45, "Erro no logon do PDV"},
        {0xFF46, "Erro no processamento do chip"},
        {0xFF47, "Operadora inválida"},
        {0xFF48, "Dados da recarga de celular, não encontrados"},
        {0xFF49, "Transação cancelada pelo cliente"},
        {0xFF50, "Transação aprovada off-line"},
        {0xFF51, "Versão do banco de dados incompatível"},
        {0xFF52, "Cancelamento fora do prazo permitido"},
        {0xFF53, "Mensagem inválida"},
        {0xFF54, "PIN-Pad não foi aberto"},
        {0xFF55, "PIN-Pad já foi aberto - a aplicação abriu o PIN-Pad antes de conectar ao ScopeSRV, mas não deveria ter-lo feito, pois no ScopeCNF está configurado com uso exclusivo do SCOPE"},
        {0xFF56, "Estado inválido - a aplicação está tentando obter os serviços disponíveis num estado de coleta inadequado"},
        {0xFF57, "PIN-Pad compartilhado não está configurado, mas a rede exige que seja compartilhado"},
        {0xFF58, "PIN-Pad compartilhado não trabalha com a versão 2000 da VISA"},
        {0xFF59, "Função de uso exclusivo na interface coleta"},
        {0xFF5A, "Area insuficiente para os atributos do serviço"},
        {0xFF5B, "O SCOPE está configurado para uso de PIN-Pad compartilhado, mas a aplicação informou que está com o kit Visanet para PIN-Pad"},
        {0xFF5C, "O SCOPE não está configurado para uso de PIN-Pad compartilhado, mas a aplicação informou que está com PIN-Pad compartilhado"},
        {0xFF5D, "Erro ao inicializar periféricos - na interface HLAPI"},
        {0xFF5E, "Erro ao desmontar a estrutura ISO"},
        {0xFF5F, "Bandeira não está configurada"},
        {0xFF60, "Função indisponível"},
        {0xFF61, "Valor mínimo da parcela é inválido"},
        {0xFF62, "Valor da consulta Vale Gás ainda não está disponível"},
        {0xFF63, "Número de Telefone inválido"},
        {0xFF64, "DDD inválido"},
        {0xFF65, "Erro Rede - Modelo 2"},
        {0xFF66, "Erro Rede - Modelo 3"},
        {0xFF67, "Confirmação Positiva Inconsistente"},
        {0xFF68, "Transação Offline - Permitido apenas reimpressão offline"},
        {0xFF69, "Contrato Suspenso"},
        {0xFFFF, "Erro genérico"},
};

}  // namespace

namespace scope {

const std::vector<std::pair<int32_t, std::string>>& tabelaErros() {
    CARREGAHASHDEERROS();
    return g_tabela->ordem;
}

int vezesTabelaConstruida() { return g_construcoes; }

}  // namespace scope

void CARREGAHASHDEERROS() {
    if (g_tabela) return;
    static Tabela t;
    for (const auto& [codigo, texto] : kCodigos) {
        t.indice[codigo] = t.ordem.size();
        t.ordem.emplace_back(codigo, texto);
    }
    g_tabela = &t;
    ++g_construcoes;
}

bool ACAOREALIZADACOMSUCESSO(std::optional<int32_t> codigo) { return codigo.has_value() && *codigo == 0; }

std::string PEGAMENSAGEMERROSCOPE(std::optional<int32_t> codigo) {
    CARREGAHASHDEERROS();
    if (codigo) {
        auto it = g_tabela->indice.find(*codigo);
        if (it != g_tabela->indice.end()) return g_tabela->ordem[it->second].second;
    }
    return "Erro não previsto";
}

void EXIBEMENSAGEMDEERRO(std::optional<int32_t> codigo) {
    MSGALERT(PEGAMENSAGEMERROSCOPE(codigo),
             "Erro do Scope - código: " + (codigo ? std::to_string(*codigo) : std::string()));
}

}  // namespace kel
