// The configuration dialog's client lookup: the shop found by the CNPJ field at the
// management web service fills its identity, back-end code, soft descriptor and Shipay data
// into the dialog's state, then the PDV combo gets the shop's PDV list and the chosen PDV's
// Shipay data. The Qt dialog shows or hides the back-end's fields from the code afterwards.
//
// Thread: GUI thread; each request blocks until the service answers or the HTTP client's
// limit ends the transfer. Failures: an unknown shop is an information box and false; a PDV
// list that fails leaves the combo's items; Shipay data that cannot be fetched is an alert
// and leaves it disabled. Nothing is raised.
#pragma once
#include "src/config/EstadoConfiguracao.h"

namespace kel {

class ComunicacaoWebService;

// The lookup with the CNPJ field's text. A CNPJ whose first two characters are blank is no
// lookup: false, without a message. The result is also left in `estado.localizado`.
bool BOTAOLOCALIZACLIENTE(EstadoConfiguracao& estado);
// The Shipay data of the PDV combo's PDV; without `oWS` a client is made for it.
void OBTEMCLIENTIDPDV(EstadoConfiguracao& estado, ComunicacaoWebService* oWS = nullptr);

}  // namespace kel
