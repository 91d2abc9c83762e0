# Throughput of the field validators.
dorvex_bench(validators_bench SOURCES validators_bench.cc LIBS quality_validators)
