// Level writer (placeholder until the writer lands).
