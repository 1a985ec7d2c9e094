/*
 * Runs the parent's LoadTexts first, then stores the four Spanish texts for SetTexts' fields.
 */
#include "mdlLangEsBase.h"

void TLangEsBase::LoadTexts() {
    TLangWithSettingTool::LoadTexts();
    SetTexts(u"Herramienta de configuración", u"Seleccionar todo",
             u"Estado actual: monitoreo del estado de la impresora ...",
             u"¡Por favor, detenga el monitoreo de la condición primero!");
}
