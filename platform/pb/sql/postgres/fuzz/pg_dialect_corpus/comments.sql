select a -- why? :x
from t where b = ? /* ? /* ? */ */