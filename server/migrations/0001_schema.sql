-- The first schema: documents, players, runs, the verification queue and the boards. One text
-- for SQLite and PostgreSQL: TEXT and BIGINT only, times in milliseconds since 1970 (UTC).

-- The document store: one JSON text per path ("ads/status", "response/DEVICE/GAME").
CREATE TABLE documents (
    path TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_ms BIGINT NOT NULL
);

-- Server-wide values made once: the secret the daily challenges' seeds come from.
CREATE TABLE server_values (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

-- An install's player: only the SHA-256 of its token is kept.
CREATE TABLE players (
    id TEXT PRIMARY KEY,
    token_hash TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    device_id TEXT NOT NULL,
    created_ms BIGINT NOT NULL
);

-- A ranked game the server issued. status: issued, queued, verifying, ranked, refused.
CREATE TABLE runs (
    id TEXT PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players (id),
    kind TEXT NOT NULL,
    seed TEXT NOT NULL,
    width BIGINT NOT NULL,
    height BIGINT NOT NULL,
    day TEXT NOT NULL,
    challenge TEXT,
    issued_ms BIGINT NOT NULL,
    expires_ms BIGINT NOT NULL,
    status TEXT NOT NULL,
    score BIGINT,
    reason TEXT
);
CREATE INDEX runs_by_player ON runs (player_id, issued_ms);

-- The verification queue: one submission per run, claimed by one worker at a time. A claim
-- whose time is up (its worker died) is taken again. state: queued, verifying, done.
CREATE TABLE submissions (
    run_id TEXT PRIMARY KEY REFERENCES runs (id),
    score BIGINT NOT NULL,
    replay TEXT NOT NULL,
    state TEXT NOT NULL,
    queued_ms BIGINT NOT NULL,
    claimed_by TEXT,
    claim_expires_ms BIGINT,
    attempts BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX submissions_waiting ON submissions (state, queued_ms);

-- The boards: one best score per player per board ("all", "day/2027-01-03",
-- "challenge/2027-01-03"). Equal scores: the earlier one first.
CREATE TABLE scores (
    board TEXT NOT NULL,
    player_id TEXT NOT NULL REFERENCES players (id),
    score BIGINT NOT NULL,
    achieved_ms BIGINT NOT NULL,
    run_id TEXT NOT NULL,
    PRIMARY KEY (board, player_id)
);
CREATE INDEX scores_ranked ON scores (board, score DESC, achieved_ms, player_id);
