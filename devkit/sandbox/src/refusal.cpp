/*
 * Holds one fixed table that gives each refusal its error code, HTTP status, cashier's note and
 * help text. allRefusals builds the table and hands out the whole of it; refusalInfo searches that
 * same table for one entry, so both views agree. Nothing changes the table once it is built.
 */
#include "refusal.h"

namespace sandbox {

// Each row is filled by position, in the order of RefusalInfo's fields: refusal, error code, HTTP
// status, note, meaning. The two texts are both plain C strings, so swapping them would still
// compile.
const std::vector<RefusalInfo> &allRefusals() {
    // Service checks answer with HTTP 200, so that the client reads the note.
    static const std::vector<RefusalInfo> table = {
        {Refusal::UnknownRoute, -1, 404, "Неизвестный запрос", "no such path"},
        {Refusal::MethodNotAllowed, -2, 405, "Метод не поддерживается",
         "known path, wrong HTTP method"},
        {Refusal::BadPath, -3, 400, "Некорректный путь запроса",
         "broken percent escape or a query string in the path"},
        {Refusal::MissingJsonHeaders, -10, 200,
         "Нужны заголовки Accept и Content-Type со значением application/json",
         "Accept or Content-Type missing or not application/json"},
        {Refusal::MissingAuth, -11, 200, "Нет заголовка Auth", "no Auth header"},
        {Refusal::MalformedAuth, -12, 200, "Некорректный заголовок Auth",
         "Auth is not USER:SHA1HEX:TIMESTAMP"},
        {Refusal::WrongMerchantUser, -13, 200, "Неизвестный пользователь мерчанта",
         "Auth names another merchant user id"},
        {Refusal::WrongDigest, -14, 200, "Неверная подпись запроса",
         "digest is not sha1hex(timestamp + secret key)"},
        {Refusal::StaleTimestamp, -15, 200,
         "Время запроса отличается от времени сервера более чем на 300 секунд",
         "Auth timestamp more than 300 s away from now"},
        {Refusal::MalformedBody, -20, 200, "Тело запроса не является объектом JSON",
         "body is not a JSON object"},
        {Refusal::WrongMember, -21, 200, "Поле запроса отсутствует или имеет неверный тип",
         "a body member is missing or of the wrong JSON type"},
        {Refusal::UnknownService, -22, 200, "Неизвестный идентификатор сервиса",
         "service id in the body or path is not ours"},
        {Refusal::InvalidAmount, -23, 200, "Некорректная сумма",
         "amount is not a positive number with exactly two decimals"},
        {Refusal::EmptyToken, -30, 200, "Не указан токен оплаты", "otp_data is empty"},
        {Refusal::TokenUsed, -31, 200, "Токен оплаты уже использован",
         "otp_data was used by an earlier payment"},
        {Refusal::UnknownPayment, -40, 200, "Платёж не найден", "no payment with that id"},
        {Refusal::PaymentReversed, -41, 200, "Платёж уже отменён", "payment was reversed before"},
        {Refusal::PaymentExpired, -42, 200, "Срок подтверждения платежа истёк",
         "pending payment outlived the confirm window"},
        {Refusal::PlannedRefusal, -90, 200, "Сервис отказал в операции",
         "the \"refuse\" fault of the fault plan"},
        {Refusal::Overloaded, -99, 503, "Сервис перегружен, повторите запрос позже",
         "more connections open than --max-connections; answered before the request is read"},
    };
    // The table is built on the first call, which C++ makes safe among threads, and stays until
    // the program exits, so callers may keep references to its rows.
    return table;
}

const RefusalInfo &refusalInfo(Refusal refusal) {
    // Matches on the value, not the position, so rows can be reordered: WrongDigest finds the row
    // with -14 and status 200.
    for (const auto &info : allRefusals()) {
        if (info.refusal == refusal)
            return info;
    }
    // A value without a row gets the first one, now UnknownRoute with -1 and 404. A new enumerator
    // therefore needs its own row, and the table must not be empty.
    return allRefusals().front();
}

} // namespace sandbox
