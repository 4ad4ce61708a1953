#pragma once
// The writes that record the outcomes of one batch, gathered into one database transaction:
// a batch of up to 89 outcomes costs one commit (one flush of the journal to disk) instead of
// one per statement. The transaction spans only the writing, never the provider call, so no
// lock is held while the provider is asked.
class TDMMain;

class BatchWrites {
public:
    // Begins a transaction on the connection; without one (the driver refuses) the writes
    // simply commit one by one.
    explicit BatchWrites(TDMMain* dm);
    // Commits what was written, also when the pass leaves by an error: every outcome written
    // so far stands, as it would have one by one. A commit that fails is rolled back, which
    // leaves those rows due, as a failed update does. Never throws.
    ~BatchWrites();
    BatchWrites(const BatchWrites&) = delete;
    BatchWrites& operator=(const BatchWrites&) = delete;

private:
    TDMMain* m_dm;
    bool m_open = false;
};
