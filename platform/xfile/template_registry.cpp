// Template definitions: parsing one from text or binary tokens, and the registry that holds them by
// name. Member types that name other templates are looked up when data are read, so a file may
// define its templates in any order.
#include <string_view>

#include "platform/xfile/xfile_internal.h"

namespace zentu::xfile {

// Width in bytes of one stored value of the primitive: strings take the width of a pointer and
// kNone takes none. The return after the switch covers values outside the enumerators.
size_t primitiveSize(Primitive p) {
  switch (p) {
    case Primitive::kWord:
    case Primitive::kSword:
      return 2;
    case Primitive::kDword:
    case Primitive::kSdword:
    case Primitive::kFloat:
      return 4;
    case Primitive::kDouble:
      return 8;
    case Primitive::kChar:
    case Primitive::kUchar:
      return 1;
    case Primitive::kString:
      return sizeof(char*);
    case Primitive::kNone:
      return 0;
  }
  return 0;
}

namespace {

// Keys view the names of the templates they map to, so a replaced template takes its key along.
void put(std::unordered_map<std::string_view, std::shared_ptr<const Template>>& map,
         std::shared_ptr<const Template> t) {
  // The old entry goes first because emplace leaves an existing key in place. That key views the
  // old template's name, which can be freed once the old template is dropped.
  map.erase(t->name);
  // The view is taken before the move, after which t is null. It points into the template that the
  // map entry then owns.
  std::string_view name = t->name;
  map.emplace(name, std::move(t));
}

}  // namespace

// A later local template with the same name replaces an earlier one.
void TemplateRegistry::add(std::shared_ptr<const Template> t) {
  put(local_, std::move(t));
}

// Local templates shadow those of the shared table with the same name.
const Template* TemplateRegistry::find(std::string_view name) const {
  auto it = local_.find(name);
  if (it != local_.end()) return it->second.get();
  if (!table_) return nullptr;
  auto shared = table_->byName.find(name);
  return shared == table_->byName.end() ? nullptr : shared->second.get();
}

namespace {

// Only ASCII A–Z fold to lower case. Every other byte, including bytes of 0x80 and up, must match
// exactly.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Among several keys that match ignoring case, keeps the one that sorts first bytewise, so the
// result does not depend on hash-map order. For example, "MESH" and "Mesh" both match "mesh", and
// "MESH" wins because 'E' (0x45) sorts before 'e' (0x65).
template <typename Map>
void closestIgnoringCase(const Map& map, std::string_view name, const Template** best) {
  for (const auto& [key, t] : map)
    if (equalIgnoringCase(key, name) && (!*best || key < (*best)->name)) *best = t.get();
}

}  // namespace

const Template* TemplateRegistry::findIgnoringCase(std::string_view name) const {
  const Template* best = nullptr;
  // A file's own declarations come first, as they do for exact names.
  closestIgnoringCase(local_, name, &best);
  if (!best && table_) closestIgnoringCase(table_->byName, name, &best);
  return best;
}

// Counts distinct names and leaves out table entries shadowed by a local one. For example, local
// {A, B} and table {B, C} give 2 + 1 = 3.
size_t TemplateRegistry::size() const {
  size_t n = local_.size();
  if (table_)
    for (const auto& entry : table_->byName) n += local_.count(entry.first) ? 0 : 1;
  return n;
}

// Builds a new table rather than changing the current one, which other registries may share. Local
// templates override table entries with the same name.
void TemplateRegistry::freeze() {
  auto merged = std::make_shared<TemplateTable>();
  if (table_) merged->byName = table_->byName;
  for (auto& entry : local_) put(merged->byName, entry.second);
  setTable(std::move(merged));
}

namespace {

// The three string keywords all map to kString. Any other token, VOID included, maps to kNone,
// which callers take as "not a type".
Primitive primitiveOf(Tok kind) {
  switch (kind) {
    case Tok::kWord:
      return Primitive::kWord;
    case Tok::kDword:
      return Primitive::kDword;
    case Tok::kFloatType:
      return Primitive::kFloat;
    case Tok::kDouble:
      return Primitive::kDouble;
    case Tok::kChar:
      return Primitive::kChar;
    case Tok::kUchar:
      return Primitive::kUchar;
    case Tok::kSword:
      return Primitive::kSword;
    case Tok::kSdword:
      return Primitive::kSdword;
    case Tok::kLpstr:
    case Tok::kUnicode:
    case Tok::kCstring:
      return Primitive::kString;
    default:
      return Primitive::kNone;
  }
}

// Only integer primitives can size an array; FLOAT, DOUBLE and strings cannot.
bool isCountType(Primitive p) {
  return p == Primitive::kWord || p == Primitive::kDword || p == Primitive::kSword ||
         p == Primitive::kSdword || p == Primitive::kChar || p == Primitive::kUchar;
}

// The do/while(0) makes the macro a single statement, so it can stand unbraced after an if, as it
// does in parseOptions.
#define XF_TRY(expr)             \
  do {                           \
    HRESULT hr_ = (expr);        \
    if (FAILED(hr_)) return hr_; \
  } while (0)

// A token that does not belong in a template declaration.
HRESULT malformed(const TokenSource& tokens, const Token& t) {
  // Running out of input is reported apart from a wrong token.
  return tokens.refuse(DXFILEERR_PARSEERROR,
                       t.kind == Tok::kEnd ? Refusal::XUnexpectedEnd : Refusal::XBadTemplate);
}

// The token is consumed even when it does not match.
HRESULT expect(TokenSource& tokens, Tok kind) {
  Token t;
  XF_TRY(tokens.take(&t));
  return t.kind == kind ? S_OK : malformed(tokens, t);
}

// Skips an optional semicolon after a member.
HRESULT optionalSemicolon(TokenSource& tokens) {
  Token t;
  XF_TRY(tokens.peek(&t));
  // The token was already peeked successfully, so take only hands it back, and its result needs no
  // check.
  if (t.kind == Tok::kSemicolon) tokens.take(&t);
  return S_OK;
}

// A name is kept as text and looked up only when data are read.
HRESULT parseType(TokenSource& tokens, Member* m) {
  Token t;
  XF_TRY(tokens.take(&t));
  if (t.kind == Tok::kName) {
    m->typeName.assign(t.text, t.length);
    return S_OK;
  }
  m->primitive = primitiveOf(t.kind);
  return m->primitive == Primitive::kNone ? malformed(tokens, t) : S_OK;
}

// Array members must have a name and at least one dimension. Each dimension is either a literal or
// the name of an earlier integer member that is not itself an array.
HRESULT parseMember(TokenSource& tokens, Template* tpl, bool isArray) {
  Member m;
  XF_TRY(parseType(tokens, &m));
  Token t;
  XF_TRY(tokens.peek(&t));
  if (t.kind == Tok::kName) {
    tokens.take(&t);
    m.name.assign(t.text, t.length);
  } else if (isArray) {
    return malformed(tokens, t);
  }
  if (isArray) {
    for (;;) {
      XF_TRY(tokens.peek(&t));
      if (t.kind != Tok::kOBracket) break;
      tokens.take(&t);
      XF_TRY(tokens.take(&t));
      ArrayDim dim;
      if (t.kind == Tok::kInteger) {
        // A literal must fit 32 bits unsigned: 4294967296 is refused.
        if (t.integer < 0 || t.integer > 0xFFFFFFFF)
          return tokens.refuse(DXFILEERR_BADARRAYSIZE, Refusal::XValueOutOfRange);
        dim.literal = static_cast<uint32_t>(t.integer);
      } else if (t.kind == Tok::kName) {
        std::string countName(t.text, t.length);
        // There is no break, so if several earlier members share the name, the last one gives the
        // index.
        for (size_t i = 0; i < tpl->members.size(); ++i) {
          const Member& earlier = tpl->members[i];
          if (earlier.name == countName && earlier.dims.empty() && isCountType(earlier.primitive))
            dim.memberIndex = static_cast<int>(i);
        }
        if (dim.memberIndex < 0) return tokens.refuse(DXFILEERR_BADARRAYSIZE, Refusal::XBadArrayDimension);
      } else {
        return malformed(tokens, t);
      }
      m.dims.push_back(dim);
      XF_TRY(expect(tokens, Tok::kCBracket));
    }
    // Here t is the peeked token that was not '[', so "array WORD n;" is refused at it.
    if (m.dims.empty()) return malformed(tokens, t);
  }
  XF_TRY(optionalSemicolon(tokens));
  tpl->members.push_back(std::move(m));
  return S_OK;
}

// After '[': "...]" or a list of template names, each with an optional GUID.
HRESULT parseOptions(TokenSource& tokens, Template* tpl) {
  Token t;
  XF_TRY(tokens.take(&t));
  // Three dots and ']' mark an open template that accepts any child.
  if (t.kind == Tok::kDot) {
    XF_TRY(expect(tokens, Tok::kDot));
    XF_TRY(expect(tokens, Tok::kDot));
    XF_TRY(expect(tokens, Tok::kCBracket));
    tpl->openness = Openness::kOpen;
    return S_OK;
  }
  tpl->openness = Openness::kRestricted;
  for (;;) {
    if (t.kind != Tok::kName) return malformed(tokens, t);
    Restriction r;
    r.name.assign(t.text, t.length);
    XF_TRY(tokens.take(&t));
    if (t.kind == Tok::kGuid) {
      r.id = t.guid;
      r.hasId = true;
      XF_TRY(tokens.take(&t));
    }
    tpl->restrictions.push_back(std::move(r));
    // Commas are optional, so "[A B]" and a trailing "[A,]" are both accepted.
    if (t.kind == Tok::kComma) XF_TRY(tokens.take(&t));
    if (t.kind == Tok::kCBracket) return S_OK;
  }
}

}  // namespace

// Parses the name, '{', an optional GUID, then members up to '}'. An options block may only come
// last.
HRESULT parseTemplate(TokenSource& tokens, std::shared_ptr<const Template>* out) {
  auto tpl = std::make_shared<Template>();
  Token t;
  XF_TRY(tokens.take(&t));
  if (t.kind != Tok::kName) return malformed(tokens, t);
  tpl->name.assign(t.text, t.length);
  XF_TRY(expect(tokens, Tok::kOBrace));
  XF_TRY(tokens.peek(&t));
  if (t.kind == Tok::kGuid) {
    tokens.take(&t);
    tpl->id = t.guid;
  }
  for (;;) {
    XF_TRY(tokens.take(&t));
    if (t.kind == Tok::kCBrace) break;
    if (t.kind == Tok::kOBracket) {
      XF_TRY(parseOptions(tokens, tpl.get()));
      XF_TRY(optionalSemicolon(tokens));
      // No members may follow the options block: only an optional ';' and then '}'.
      XF_TRY(expect(tokens, Tok::kCBrace));
      break;
    }
    if (t.kind == Tok::kArray) {
      XF_TRY(parseMember(tokens, tpl.get(), true));
      continue;
    }
    // Scalar members are parsed here rather than by parseMember, so their name may be left out.
    if (t.kind != Tok::kName && primitiveOf(t.kind) == Primitive::kNone) return malformed(tokens, t);
    // A scalar member: its type, then an optional name.
    Member m;
    if (t.kind == Tok::kName) {
      m.typeName.assign(t.text, t.length);
    } else {
      m.primitive = primitiveOf(t.kind);
    }
    XF_TRY(tokens.peek(&t));
    if (t.kind == Tok::kName) {
      tokens.take(&t);
      m.name.assign(t.text, t.length);
    }
    XF_TRY(optionalSemicolon(tokens));
    tpl->members.push_back(std::move(m));
  }
  *out = std::move(tpl);
  return S_OK;
}

}  // namespace zentu::xfile
