// Json: writer of the indented JSON bodies sent to the web services.
// Pairs keep the order of their first add; string values pass through STRINGJSONESCAPE.
// Values are program text (Windows-1252); toString and escreveLista return UTF-8, as the
// web services read it.
#pragma once

#include <memory>
#include <string>

#include "src/common/Valor.h"

namespace kel {

class Json {
public:
    // Accent removal on, UTF-8 flag off.
    Json();

    // Sets the key's value: a new key goes to the end, an existing one keeps its place.
    void add(const std::string& cKey, const Valor& xValue);
    // A nested writer contributes its own complete text (taken as it is now).
    void add(const std::string& cKey, const Json& xValue);

    std::string toString();
    // One list at the current indentation.
    std::string escreveLista(const Lista& aList);

    const Mapa& getHJson() const { return hJSON; }
    void setHJson(Mapa h);

    void addLevel() { nSpace += 3; }
    void undoLevel() { nSpace -= 3; }
    // true keeps accents (and "+" and "'") in string values.
    void setUtilizaAcento(bool lKeep) { lRetiraAcento = !lKeep; }
    void setConverteUTF8(bool l) { lConverteUTF8 = l; }
    // From now on every line break is one blank.
    void naoQuebrarLinha() { lQuebraLinha = false; }
    void setCompatibiliadeArray() { lCompatibiliadeArray = true; }

private:
    std::string texto();  // the whole text in program bytes
    std::string writeKeyValue(const std::string& k, const Valor& v);
    std::string writeJSONKey(const std::string& k, const Mapa& h);
    std::string writeList(const Lista& a);
    std::string writeHash(const Mapa& h);
    std::string quebrarLinha() const;
    std::string getKey(const std::string& k) const;
    std::string getValue(const Valor& x);
    std::string recuo() const;

    Mapa hJSON;
    std::string cJSON = "\"\"";
    int nSpace = 3;
    bool lRetiraAcento = false;
    // The next three are kept for callers that set them; they do not change the text.
    [[maybe_unused]] bool lConverteUTF8 = false;
    bool lQuebraLinha = true;
    [[maybe_unused]] bool lCompatibiliadeArray = false;
    [[maybe_unused]] std::string cCharIgnorados = "+.";
    // Nested writers by key; hJSON holds their maps in the same place.
    OrderedMap<std::shared_ptr<Json>> objetos_;
};

}  // namespace kel
