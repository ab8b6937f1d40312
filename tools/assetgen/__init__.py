# Pieces of the demo's asset generator (tools/make-assets).
