/*
 * Maps every Failure value to the identifier and Russian wording that RestClient::perform stores
 * as its error text. The HTTP status is the only outside value that enters a text, and only for
 * HttpStatus.
 */
#include "exchangefailure.h"

namespace network {

tr::Tr failureText(Failure failure, int httpStatus) {
    switch (failure) {
    case Failure::None:
        // An empty Tr, so the error text of an earlier exchange does not outlive a later success.
        return tr::Tr();
    case Failure::Connection:
        return tr::Tr(QStringLiteral("restClientConnectionError"),
                      QStringLiteral("Нет связи с сервером"));
    case Failure::Timeout:
        return tr::Tr(QStringLiteral("restClientTimeout"),
                      QStringLiteral("Сервер не ответил вовремя"));
    case Failure::Tls:
        return tr::Tr(QStringLiteral("restClientTlsError"),
                      QStringLiteral("Не удалось установить защищённое соединение с сервером"));
    case Failure::HttpStatus:
        // The identifier is the same for every status; only the wording carries the number, so 503
        // gives "Сервер вернул ошибку HTTP 503".
        return tr::Tr(QStringLiteral("restClientHttpError"),
                      QStringLiteral("Сервер вернул ошибку HTTP %1").arg(httpStatus));
    case Failure::ReplyTooLarge:
        return tr::Tr(QStringLiteral("restClientReplyTooLarge"),
                      QStringLiteral("Ответ сервера слишком большой"));
    case Failure::InvalidUrl:
        return tr::Tr(QStringLiteral("restClientInvalidUrl"),
                      QStringLiteral("Неверный адрес сервера"));
    case Failure::InvalidHeader:
        return tr::Tr(QStringLiteral("restClientInvalidHeader"),
                      QStringLiteral("Недопустимый заголовок запроса"));
    case Failure::IncorrectReply:
        return tr::Tr(QStringLiteral("restClientIncorrectReply"),
                      QStringLiteral("Некорректный ответ от сервера"));
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can warn
    // when a new Failure has no text.
    return tr::Tr();
}

} // namespace network
