// One request record's transfer: the response, the body read and the end, told to the record in order.
#include "net/https/HttpWorker.h"

#include "net/https/HttpRequest.h"
#include "net/https/ResponseStream.h"

namespace Net::Https {

namespace {
class RecordTransfer : public Curl::Transfer {
public:
    RecordTransfer(std::shared_ptr<HttpAsyncEventArgs> args, std::function<void()> ended)
        : _args(std::move(args)), _request(_args->Request), _ended(std::move(ended)) {
        _request->Configure(Handle());
    }
    // The handle outlives these members (the base goes last): it must not hold the cookie store then.
    ~RecordTransfer() override { curl_easy_setopt(Handle(), CURLOPT_SHARE, nullptr); }

protected:
    bool OnResponse(long status) override {
        _request->StatusCode = status;
        ReportResponse();
        return _bodyExpected;  // a refused response ends the transfer
    }
    bool OnBody(std::string_view data) override {
        if (!_bodyExpected || !_args->ResponseStream) return false;
        return _args->ResponseStream->Write(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    bool Cancelled() const override { return _request->IsAborted(); }
    void OnDone(CURLcode result) override {
        if (result == CURLE_OPERATION_TIMEDOUT && _args->Timeout) _args->Timeout(_args.get(), true);
        _request->Result = result;
        if (!_responseReported) ReportResponse();
        if (_bodyExpected && _args->Completed) _args->Completed(*_args);
        if (_ended) _ended();
    }

private:
    void ReportResponse() {
        _responseReported = true;
        _args->LastOperation = HttpAsyncOperation::Send;
        if (_args->Completed) _args->Completed(*_args);
        // Read before anyone is told the request is over, so the record is still this request's.
        _bodyExpected = _args->LastOperation == HttpAsyncOperation::Receive;
    }

    std::shared_ptr<HttpAsyncEventArgs> _args;
    std::shared_ptr<HttpRequest> _request;  // kept until libcurl let go of the handle
    std::function<void()> _ended;
    bool _responseReported = false;
    bool _bodyExpected = false;
};
}  // namespace

void HttpWorker::Begin(std::shared_ptr<HttpAsyncEventArgs> args, std::chrono::milliseconds timeout,
                       int64_t maxReplyBytes, std::function<void()> ended) {
    auto transfer = std::make_shared<RecordTransfer>(std::move(args), std::move(ended));
    transfer->SetLimits({.total = timeout, .maxBodyBytes = maxReplyBytes});
    _runner.Start(std::move(transfer));
}

}  // namespace Net::Https
