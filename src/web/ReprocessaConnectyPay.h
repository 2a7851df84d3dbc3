// The resend of unsent ConnectyPay sales: a modal dialog (template
// REPROCESSAVENDASCONNECTYPAY) that asks for a date range and posts every row of `control`
// in it that ConnectyPay never accepted, under the busy box, then tells how many went.
// GUI thread; a kel::gui::Aplicacao must exist. Window messages are served while it is
// open, so requests of the POS go on being answered.
#pragma once

namespace kel {

void CONNECTYPAY_REPROCESSAVENDASPENDENTES();

namespace connectypay {
// Ids of the dialog's controls.
inline constexpr int kIdDataInicial = 4001;
inline constexpr int kIdDataFinal = 4004;
inline constexpr int kIdProcessar = 150;
inline constexpr int kIdCancelar = 160;
}  // namespace connectypay

}  // namespace kel
