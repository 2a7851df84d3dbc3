// The shop's settings looked up by its CNPJ on the management web service, as the
// configuration needs them: DadosCliente, with fillers for the fields the service leaves out.
//
// Thread: GUI thread only; blocks until the service answers or the HTTP client's limit ends
// the transfer. Failures: the empty map, no message of its own (the web-service client logs
// communication errors to the transaction log; callers tell the operator).
#pragma once

#include <memory>
#include <string>

#include "src/common/Valor.h"
#include "src/web/ComunicacaoWebService.h"

namespace kel {

// Keys, in this order: "fantasia", "razao_social", "empresa_scope", "filial_scope",
// "servidor_scope", "porta_scope", "codigo" (texts), "StatusTef" (number), "SoftwareDescriptor",
// "servidor_sitef", "codigo_sitef", "access_key", "secret_key" (texts). Empty: not found.
using DadosCliente = Mapa;

// The CNPJ with or without punctuation. When `oWS` is given, the client object made for the
// lookup comes back through it, so that the caller can ask the same service for the PDV list.
DadosCliente LOCALIZARCLIENTE(const std::string& cnpj, std::unique_ptr<ComunicacaoWebService>* oWS = nullptr);

}  // namespace kel
